/*
 * Finds font files through fontconfig, opens each face once with SDL_ttf and answers metric
 * questions about characters. A glyph request goes from the metrics cache to the family's face,
 * then to a fallback face, and ends as a plain box when neither has the character. One open font
 * serves many sizes, so its current size and outline are recorded in a table shared by all
 * libraries, and at_size changes only what differs. Fonts may read from mapped files, so a mapping
 * has to outlive the fonts on it.
 */
#include "toolkit/font_library.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace wf::ui {
namespace {

const FcChar8* fc_text(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}

bool has_family(FcPattern* match, const std::string& family) {
  FcChar8* name = nullptr;
  // A font can list several family names, for instance one per language, so a match on any of them
  // counts.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, fc_text(family)) == 0) return true;
  return false;
}

std::optional<FontFace> face_of(FcPattern* match) {
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  // The upper bits of a fontconfig index name a variable font's instance, which
  // FreeType takes separately; the face is the low part.
  return FontFace{reinterpret_cast<const char*>(file), index & 0xffff};
}

// fontconfig always answers with its nearest font; the family must really be it,
// and a bold request must not come back as the regular face.
std::optional<FontFace> match_family(const std::string& family, int weight) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, fc_text(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, weight);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<FontFace> face;
  int found_weight = 0;
  FcPatternGetInteger(match, FC_WEIGHT, 0, &found_weight);
  // Weights are compared by side of demibold, not exactly: a regular request accepts a medium
  // face, and a bold one accepts demibold or heavier.
  bool weight_ok =
      weight < FC_WEIGHT_DEMIBOLD ? found_weight < FC_WEIGHT_DEMIBOLD : found_weight >= FC_WEIGHT_DEMIBOLD;
  // The path is copied into the face here, because the match owns the string and is destroyed
  // next.
  if (has_family(match, family) && weight_ok) face = face_of(match);
  FcPatternDestroy(match);
  return face;
}

// The size and outline each open font is set to now.
struct FontSetting {
  int size = 0;
  int outline = 0;
};
std::unordered_map<const TTF_Font*, FontSetting>& font_settings() {
  static std::unordered_map<const TTF_Font*, FontSetting> settings;
  return settings;
}

// Packs the key into one number: the character in the low 32 bits, bold in bit 32, the outline in
// the seven bits from 33 and the size from bit 40.
uint64_t glyph_slot(const FontKey& key, char32_t cp) {
  return (uint64_t(key.size) << 40) | (uint64_t(key.outline & 0x7f) << 33) |
         (uint64_t(key.weight == FontWeight::BOLD) << 32) | cp;
}

}  // namespace

FontKey FontKey::scaled(float scale) const {
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0) || !std::isfinite(scale) || scale == 1) return *this;
  FontKey out = *this;
  out.size = std::clamp(int(std::lround(size * scale)), 1, 4096);
  // An outline that exists never rounds away: 2 pixels at scale 0.2 would be 0 and becomes 1,
  // while no outline stays 0.
  out.outline = outline > 0 ? std::max(1, int(std::lround(outline * scale))) : 0;
  return out;
}

void FontLibrary::FontDeleter::operator()(TTF_Font* font) const {
  // The record goes with the font, since a later font may get the same address.
  font_settings().erase(font);
  TTF_CloseFont(font);
}

FontLibrary::MappedFile::~MappedFile() {
  if (data) munmap(const_cast<void*>(data), size);
}

const FontLibrary::MappedFile& FontLibrary::mapped(const std::string& file) {
  // The entry stays even when mapping fails, with null data, so the file is tried once and
  // open_font falls back to opening by path.
  auto [it, fresh] = files_.try_emplace(file);
  if (!fresh) return it->second;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0) {
    void* data = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data != MAP_FAILED) it->second.data = data, it->second.size = size_t(info.st_size);
  }
  // A mapping stays valid after its descriptor is closed.
  if (fd >= 0) ::close(fd);
  return it->second;
}

std::unique_ptr<FontLibrary> FontLibrary::open(const std::string& family, std::string* error) {
  std::optional<FontFace> regular = match_family(family, FC_WEIGHT_REGULAR);
  std::optional<FontFace> bold = match_family(family, FC_WEIGHT_BOLD);
  if (!regular || !bold) {
    if (error)
      *error = "The font \"" + family + "\" (" + (regular ? "bold" : "regular") +
               ") was not found; install the package " + PACKAGE + ".";
    return nullptr;
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("The font renderer did not start: ") + TTF_GetError();
    return nullptr;
  }
  std::unique_ptr<FontLibrary> library(new FontLibrary(std::move(*regular), std::move(*bold)));
  // Opening the default key now reports a bad file at startup. On failure the library's destructor
  // also balances the TTF_Init above.
  if (!library->font(FontKey{})) {
    if (error)
      *error = "The font file " + library->regular_.file + " did not open (" + TTF_GetError() +
               "); reinstall the package " + PACKAGE + ".";
    return nullptr;
  }
  return library;
}

FontLibrary::FontLibrary(FontFace regular, FontFace bold)
    : regular_(std::move(regular)), bold_(std::move(bold)) {}

FontLibrary::~FontLibrary() {
  // The order matters: glyphs point at fonts, fonts may read from the mapped files, and each font
  // must be closed before TTF_Quit. Left to the members' own destructors, the fonts would close
  // after it.
  glyphs_.clear();
  fonts_.clear();
  files_.clear();
  TTF_Quit();
}

TTF_Font* FontLibrary::at_size(TTF_Font* font, int size, int outline) {
  if (!font) return nullptr;
  size = std::max(1, size);
  outline = std::max(0, outline);
  FontSetting& now = font_settings()[font];
  // The new size is recorded only on success, so a failed change is tried again at the next call.
  // Skipping equal values matters because SDL_ttf drops its rendered glyphs on a change.
  if (now.size != size && TTF_SetFontSize(font, size) == 0) now.size = size;
  if (now.outline != outline) {
    TTF_SetFontOutline(font, outline);
    now.outline = outline;
  }
  return font;
}

TTF_Font* FontLibrary::open_font(const FontFace& face, const FontKey& key) {
  auto it = fonts_.find(face);
  if (it == fonts_.end()) {
    const MappedFile& file = mapped(face.file);
    const int size = std::max(1, key.size);
    // The 1 makes SDL_ttf free the stream with the font; the memory behind it still belongs to
    // files_.
    TTF_Font* font =
        file.data ? TTF_OpenFontIndexRW(SDL_RWFromConstMem(file.data, int(file.size)), 1, size, face.index)
                  : TTF_OpenFontIndex(face.file.c_str(), size, face.index);
    if (font) font_settings()[font] = {size, 0};
    // A failed open is kept as null too, so it is tried once.
    it = fonts_.emplace(face, std::unique_ptr<TTF_Font, FontDeleter>(font)).first;
  }
  return at_size(it->second.get(), key.size, key.outline);
}

TTF_Font* FontLibrary::font(const FontKey& key) {
  return open_font(face(key.weight), key);
}

// The answer is cached even when it is empty, so fontconfig is searched once per character.
// References into the map survive later insertions, which lets glyph() keep a pointer to the face.
const std::optional<FontFace>& FontLibrary::fallback_face(char32_t cp) {
  auto it = fallbacks_.find(cp);
  if (it != fallbacks_.end()) return it->second;
  std::optional<FontFace> face;
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, cp);
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcCharSet* has = nullptr;
    // fontconfig returns its nearest font even when that lacks the character, so the character set
    // is checked.
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, cp))
      face = face_of(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcCharSetDestroy(wanted);
  return fallbacks_.emplace(cp, std::move(face)).first->second;
}

const GlyphInfo& FontLibrary::glyph(const FontKey& key, char32_t cp) {
  uint64_t slot = glyph_slot(key, cp);
  auto it = glyphs_.find(slot);
  if (it != glyphs_.end()) return it->second;
  // Metrics are taken without the outline, so the advance is the same for every outline width; the
  // outline is only noted in `stroke`.
  FontKey plain = key;
  plain.outline = 0;
  GlyphInfo info;
  const FontFace* face = &this->face(key.weight);
  TTF_Font* fill = open_font(*face, plain);
  if (fill && !TTF_GlyphIsProvided32(fill, cp)) {
    const std::optional<FontFace>& other = fallback_face(cp);
    face = other ? &*other : nullptr;
    fill = face ? open_font(*face, plain) : nullptr;
    // The opened font has the last word: if it lacks the character despite fontconfig's answer,
    // the box is used.
    if (fill && !TTF_GlyphIsProvided32(fill, cp)) fill = nullptr;
  }
  int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
  if (fill &&
      TTF_GlyphMetrics32(at_size(fill, plain.size), cp, &min_x, &max_x, &min_y, &max_y, &advance) == 0) {
    info.fill = fill;
    info.size = std::max(1, plain.size);
    info.advance = advance;
    info.min_x = min_x;
    if (key.outline > 0) {
      info.outline = fill;
      info.stroke = key.outline;
    }
  } else {
    // Three fifths of the size, at least 1: size 22 gives 66 / 5 = 13 pixels.
    info.advance = std::max(1, key.size * 3 / 5);  // the box
  }
  return glyphs_.emplace(slot, info).first->second;
}

// Measured without the outline, like the glyphs; if the font cannot be opened, the size stands in.
int FontLibrary::ascent(const FontKey& key) {
  FontKey plain = key;
  plain.outline = 0;
  TTF_Font* f = font(plain);
  return f ? TTF_FontAscent(f) : key.size;
}

int FontLibrary::line_height(const FontKey& key) {
  FontKey plain = key;
  plain.outline = 0;
  TTF_Font* f = font(plain);
  return f ? TTF_FontLineSkip(f) : key.size;
}

}  // namespace wf::ui
