// The interface's fonts: the Chinese family found through fontconfig in regular and
// bold, with a fallback face for each character the family lacks. Each face is
// opened once and shared by every size and outline (a face of the family holds
// about half a megabyte of tables): it is set to the size and outline in use
// just before it is asked anything, so a font from here is used at once,
// before the next call.
// Glyph metrics are cached here so that layout never asks FreeType twice about
// the same character.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace wf::ui {

enum class FontWeight : uint8_t { REGULAR, BOLD };

struct FontKey {
  int size = 22;    // pixels
  int outline = 0;  // pixels of outline around each glyph
  FontWeight weight = FontWeight::REGULAR;
  auto operator<=>(const FontKey&) const = default;
  // The key that draws this one `scale` times larger, in whole pixels.
  FontKey scaled(float scale) const;
};

// A face inside a font file; collections hold several.
struct FontFace {
  std::string file;
  int index = 0;
  auto operator<=>(const FontFace&) const = default;
};

// What layout and drawing need of one character at one key. `fill` is null when no
// face has the character: it is drawn as a box of `advance` width.
struct GlyphInfo {
  TTF_Font* fill = nullptr;
  TTF_Font* outline = nullptr;  // the face that draws the key's outline; null without one
  int size = 0;                 // the pixel size both draw at (FontLibrary::at_size)
  int stroke = 0;               // the outline's pixels
  int advance = 0;
  int min_x = 0;
};

class FontLibrary {
 public:
  static constexpr const char* FAMILY = "Noto Sans CJK SC";
  static constexpr const char* PACKAGE = "fonts-noto-cjk";

  // Finds the family's regular and bold faces. Without them, null and a message
  // that names the package to install.
  static std::unique_ptr<FontLibrary> open(const std::string& family, std::string* error);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  const FontFace& face(FontWeight weight) const { return weight == FontWeight::BOLD ? bold_ : regular_; }
  // The family's font at this key, set to its size and outline; opened on first
  // use and kept.
  TTF_Font* font(const FontKey& key);
  // Sets a font of the library to `size` and `outline` unless it has them already.
  static TTF_Font* at_size(TTF_Font* font, int size, int outline = 0);
  const GlyphInfo& glyph(const FontKey& key, char32_t cp);
  int ascent(const FontKey& key);
  int line_height(const FontKey& key);

  // Forgets the glyph metrics (the fonts stay open); for measuring cold layout.
  void clear_metrics() { glyphs_.clear(); }
  // Faces opened: one per face, whatever the sizes and outlines.
  size_t fonts_open() const { return fonts_.size(); }

 private:
  FontLibrary(FontFace regular, FontFace bold);
  TTF_Font* open_font(const FontFace& face, const FontKey& key);
  // The face fontconfig offers for a character the family lacks, if any has it.
  const std::optional<FontFace>& fallback_face(char32_t cp);

  struct FontDeleter {
    void operator()(TTF_Font* font) const;
  };
  // A font file mapped into memory: FreeType then reads glyphs without a system
  // call each, which otherwise dominates laying out text not seen before.
  struct MappedFile {
    const void* data = nullptr;
    size_t size = 0;
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();
  };
  const MappedFile& mapped(const std::string& file);

  std::map<std::string, MappedFile> files_;
  FontFace regular_;
  FontFace bold_;
  std::map<FontFace, std::unique_ptr<TTF_Font, FontDeleter>> fonts_;
  std::unordered_map<char32_t, std::optional<FontFace>> fallbacks_;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
};

}  // namespace wf::ui
