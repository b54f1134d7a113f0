/*
 * Turns error codes into log or player text by using the ordinal as an index into two parallel
 * tables, and throws for failed checks. An ordinal past the tables gets a fallback text.
 */
#include "platform/err.h"

#include <array>

#include "platform/check.h"

namespace wf {

namespace {

// The order must follow the enum: NOT_FOUND is 6 and reads entry 6, "not found". An entry too many
// does not compile, but a missing one only leaves the last text empty, so extend both tables with
// every new code.
constexpr std::array<std::string_view, ERR_COUNT> TEXTS = {
    "ok",
    "failed",
    "unavailable",
    "busy",
    "invalid parameter",
    "invalid data",
    "not found",
    "already exists",
    "in use",
    "not enough",
    "no room",
    "file not found",
    "no permission",
    "cannot open file",
    "cannot write file",
    "cannot read file",
    "file corrupt",
    "unrecognized file",
    "cannot create",
    "parse error",
    "timed out",
};

// What the player reads after a message such as "存档操作失败：".
constexpr std::array<std::string_view, ERR_COUNT> PLAYER_TEXTS = {
    "成功",         "操作失败",   "当前不可用",     "正在处理",     "参数无效",
    "数据无效",     "未找到",     "已存在",         "正被占用",     "数量不足",
    "空间不足",     "文件不存在", "没有访问权限",   "无法打开文件", "无法写入文件（磁盘可能已满）",
    "无法读取文件", "文件已损坏", "无法识别的文件", "无法创建目录", "解析失败",
    "操作超时",
};

}  // namespace

std::string_view err_player_text(Err err) {
  auto index = static_cast<size_t>(err);
  return index < PLAYER_TEXTS.size() ? PLAYER_TEXTS[index] : std::string_view("未知错误");
}

std::string_view err_text(Err err) {
  auto index = static_cast<size_t>(err);
  return index < TEXTS.size() ? TEXTS[index] : std::string_view("unknown error");
}

void check_failed(std::string message, const char* file, int line) {
  throw CheckFailure(std::move(message), file, line);
}

}  // namespace wf
