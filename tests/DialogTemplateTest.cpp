// The font rewrite of extended dialog templates, over templates written by a small builder,
// and the pixel-to-point conversion that gives the system font's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/DialogTemplate.h"

namespace {

constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kDsShellFont = 0x48;
constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;
constexpr TemplateFont kTemplateFont{u"MS Sans Serif", 8};

// A menu, class or title field: a string (the empty one is the single 0x0000) or an ordinal.
using NameOrOrdinal = std::variant<std::u16string, uint16_t>;

struct ItemSpec {
  uint32_t helpId;
  uint32_t exStyle;
  uint32_t style;
  int16_t x, y, cx, cy;
  uint32_t id;
  NameOrOrdinal windowClass;
  NameOrOrdinal title;
  std::vector<uint8_t> extra;
};

struct TemplateSpec {
  uint16_t version = 1;
  uint16_t signature = 0xFFFF;
  uint32_t helpId = 0;
  uint32_t exStyle = 0;
  uint32_t style = 0;
  std::optional<uint16_t> declaredItemCount;  // the item count written, when not items.size()
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string title;
  uint16_t pointSize = 0;
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charset = 0;
  std::u16string face;
  std::vector<ItemSpec> items;
};

// Template bytes and where their parts landed: the font block and each item, [begin, end).
struct BuiltTemplate {
  std::vector<uint8_t> bytes;
  size_t fontBlock = 0;
  std::vector<std::pair<size_t, size_t>> items;
};

class ByteWriter {
 public:
  void Byte(uint8_t value) { m_bytes.push_back(value); }
  void Word(uint16_t value) {
    Byte(static_cast<uint8_t>(value & 0xFF));
    Byte(static_cast<uint8_t>(value >> 8));
  }
  void Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Short(int16_t value) { Word(static_cast<uint16_t>(value)); }
  void Rect(int16_t x, int16_t y, int16_t cx, int16_t cy) {
    for (int16_t value : {x, y, cx, cy}) Short(value);
  }
  void Text(const std::u16string& text) {
    for (char16_t unit : text) Word(unit);
    Word(0);
  }
  void Field(const NameOrOrdinal& field) {
    if (const auto* ordinal = std::get_if<uint16_t>(&field)) {
      Word(0xFFFF);
      Word(*ordinal);
    } else {
      Text(std::get<std::u16string>(field));
    }
  }
  void AlignToDword() {
    while (m_bytes.size() % 4 != 0) Byte(0);
  }
  size_t Size() const { return m_bytes.size(); }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Lays a template out as the resource compiler does: the font block only with DS_SETFONT, each
// item on a DWORD boundary counted from the start, nothing after the last item.
BuiltTemplate Build(const TemplateSpec& spec) {
  BuiltTemplate built;
  ByteWriter out;
  out.Word(spec.version);
  out.Word(spec.signature);
  out.Dword(spec.helpId);
  out.Dword(spec.exStyle);
  out.Dword(spec.style);
  out.Word(spec.declaredItemCount.value_or(static_cast<uint16_t>(spec.items.size())));
  out.Rect(spec.x, spec.y, spec.cx, spec.cy);
  out.Field(spec.menu);
  out.Field(spec.windowClass);
  out.Text(spec.title);
  built.fontBlock = out.Size();
  if ((spec.style & kDsSetFont) != 0) {
    out.Word(spec.pointSize);
    out.Word(spec.weight);
    out.Byte(spec.italic);
    out.Byte(spec.charset);
    out.Text(spec.face);
  }
  for (const ItemSpec& item : spec.items) {
    out.AlignToDword();
    const size_t begin = out.Size();
    out.Dword(item.helpId);
    out.Dword(item.exStyle);
    out.Dword(item.style);
    out.Rect(item.x, item.y, item.cx, item.cy);
    out.Dword(item.id);
    out.Field(item.windowClass);
    out.Field(item.title);
    out.Word(static_cast<uint16_t>(item.extra.size()));
    for (uint8_t byte : item.extra) out.Byte(byte);
    built.items.emplace_back(begin, out.Size());
  }
  built.bytes = out.Take();
  return built;
}

// The program's start prompt as its resource script describes it; the 384 bytes are what the
// Windows build's resource compiler makes of it.
TemplateSpec ProgramTemplate() {
  TemplateSpec spec;
  spec.exStyle = 0x00040000;  // WS_EX_APPWINDOW
  spec.style = 0x90C800C0;    // WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
                              // | DS_SETFONT
  spec.cx = 200;
  spec.cy = 63;
  spec.menu = u"";
  spec.windowClass = u"";
  spec.title = u"NetMeeting";
  spec.pointSize = 8;
  spec.weight = 0;
  spec.italic = 0;
  spec.charset = 1;
  spec.face = u"MS Sans Serif";
  spec.items = {
      {0,
       0,
       0x50020000,
       10,
       7,
       183,
       30,
       0xFFFFFFFF,
       kStaticClass,
       u"NetMeeting is not running and is required to receive calls.\n\n"
       u"Do you want to start NetMeeting?",
       {}},
      {0, 0, 0x50010001, 38, 41, 50, 14, 1, kButtonClass, u"Yes", {}},
      {0, 0, 0x50010000, 111, 41, 50, 14, 2, kButtonClass, u"No", {}},
  };
  return spec;
}

TemplateSpec ProgramTemplateWith(const std::function<void(TemplateSpec&)>& change) {
  TemplateSpec spec = ProgramTemplate();
  change(spec);
  return spec;
}

// Every field form the layout has: named menu and class, an empty title, an ordinal item title,
// a named item class, creation data of odd length, and weight, italic and charset all set.
TemplateSpec EveryFieldFormTemplate() {
  return ProgramTemplateWith([](TemplateSpec& spec) {
    spec.helpId = 0x2066;
    spec.exStyle = 0x00000008;
    spec.style = 0x80C80000 | kDsShellFont;
    spec.x = -3;
    spec.y = 5;
    spec.cx = 180;
    spec.cy = 90;
    spec.menu = u"MainMenu";
    spec.windowClass = u"SarnivoxPrompt";
    spec.title = u"";
    spec.weight = 700;
    spec.italic = 1;
    spec.charset = 128;
    spec.items = {
        {0x1234, 0x200, 0x50000003, 7, 7, 21, 20, 1000, kStaticClass, uint16_t{128}, {}},
        {0, 0, 0x50010000, 40, 7, 120, 12, 1001, u"SysLink", u"<a>Help</a>", {0xAA, 0xBB, 0xCC}},
        {0, 0, 0x50010000, 40, 30, 120, 12, 1002, kButtonClass, u"x", {0x01, 0x02}},
    };
  });
}

// The pre-extended layout of the same prompt: style first, no version or signature words.
std::vector<uint8_t> PlainProgramTemplate() {
  const TemplateSpec spec = ProgramTemplate();
  ByteWriter out;
  out.Dword(spec.style);
  out.Dword(spec.exStyle);
  out.Word(static_cast<uint16_t>(spec.items.size()));
  out.Rect(spec.x, spec.y, spec.cx, spec.cy);
  out.Field(spec.menu);
  out.Field(spec.windowClass);
  out.Text(spec.title);
  out.Word(spec.pointSize);
  out.Text(spec.face);
  for (const ItemSpec& item : spec.items) {
    out.AlignToDword();
    out.Dword(item.style);
    out.Dword(item.exStyle);
    out.Rect(item.x, item.y, item.cx, item.cy);
    out.Word(static_cast<uint16_t>(item.id));
    out.Field(item.windowClass);
    out.Field(item.title);
    out.Word(0);
  }
  return out.Take();
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t length) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length));
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, std::pair<size_t, size_t> range) {
  return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(range.first),
                              bytes.begin() + static_cast<ptrdiff_t>(range.second));
}

std::vector<uint8_t> WithWordAt(std::vector<uint8_t> bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  return bytes;
}

struct RewriteRow {
  std::string name;
  std::vector<uint8_t> input;
  TemplateFont to;
  // For a template that is rewritten: its own layout and the layout the copy must have.
  std::optional<BuiltTemplate> inputLayout;
  std::optional<BuiltTemplate> expected;
};

void PrintTo(const RewriteRow& row, std::ostream* out) { *out << row.name; }

// A row whose template is rewritten to `to`; the copy is the same template with the face
// replaced and the point size `expectedPointSize`.
RewriteRow Rewritten(std::string name, const TemplateSpec& spec, TemplateFont to,
                     uint16_t expectedPointSize, const std::vector<uint8_t>& trailing = {}) {
  TemplateSpec copy = spec;
  copy.face = std::u16string(to.face);
  copy.pointSize = expectedPointSize;
  BuiltTemplate layout = Build(spec);
  std::vector<uint8_t> input = layout.bytes;
  input.insert(input.end(), trailing.begin(), trailing.end());
  return {std::move(name), std::move(input), to, std::move(layout), Build(copy)};
}

RewriteRow Unchanged(std::string name, std::vector<uint8_t> input, TemplateFont to) {
  return {std::move(name), std::move(input), to, std::nullopt, std::nullopt};
}

const TemplateFont kShellDlg9{u"MS Shell Dlg", 9};

std::vector<RewriteRow> RewriteRows() {
  const BuiltTemplate program = Build(ProgramTemplate());
  const auto& items = program.items;
  return {
      // What a double-byte system does to the program's prompt: "MS Shell Dlg" is one
      // character shorter, so the padding before the first item goes from 2 bytes to none.
      Rewritten("ProgramPromptTakesShellDlg", ProgramTemplate(), kShellDlg9, 9),
      // An even-length face, shorter or longer, ends the font block on a DWORD boundary where
      // the template's odd-length one did not: the padding before the first item goes.
      Rewritten("ShorterEvenFaceRealigns", ProgramTemplate(), {u"Tahoma", 9}, 9),
      Rewritten("LongerEvenFaceRealigns", ProgramTemplate(), {u"Microsoft Sans Serif", 9}, 9),
      // An odd-length face keeps the padding, shorter or longer.
      Rewritten("ShorterOddFaceKeepsPadding", ProgramTemplate(), {u"Arial", 9}, 9),
      Rewritten("LongerOddFaceKeepsPadding", ProgramTemplate(), {u"Lucida Sans Unicode", 9}, 9),
      // The system font of a Japanese desktop may have a Japanese name: UTF-16 carried whole.
      Rewritten("JapaneseFaceCarriedWhole", ProgramTemplate(),
                {u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF", 9}, 9),
      // Only the size 8 is mapped; a template that chose 10 keeps it, and still loses the face.
      Rewritten("OtherPointSizeKept",
                ProgramTemplateWith([](TemplateSpec& spec) { spec.pointSize = 10; }), kShellDlg9,
                10),
      // Face names select fonts without regard to case.
      Rewritten("FaceMatchedWithoutCase",
                ProgramTemplateWith([](TemplateSpec& spec) { spec.face = u"ms SANS serif"; }),
                kShellDlg9, 9),
      // DS_SHELLFONT carries the font block too; every field form is copied as it was.
      Rewritten("EveryFieldFormCopied", EveryFieldFormTemplate(), kShellDlg9, 9),
      Rewritten("NoItemsEndsAfterFace",
                ProgramTemplateWith([](TemplateSpec& spec) { spec.items.clear(); }), kShellDlg9, 9),
      // Resource data is often padded past the last item; the copy is as long as its layout.
      Rewritten("TrailingBytesNotCopied", ProgramTemplate(), kShellDlg9, 9, {0, 0, 0xCD, 0xCD}),

      // Another face is not the one the rule replaces, nor is a longer or shorter name.
      Unchanged("OtherFaceUnchanged", Build(ProgramTemplateWith([](TemplateSpec& spec) {
                                        spec.face = u"MS Shell Dlg";
                                      })).bytes,
                kShellDlg9),
      Unchanged("FacePrefixUnchanged", Build(ProgramTemplateWith([](TemplateSpec& spec) {
                                         spec.face = u"MS Sans";
                                       })).bytes,
                kShellDlg9),
      Unchanged("LongerFaceUnchanged", Build(ProgramTemplateWith([](TemplateSpec& spec) {
                                         spec.face = u"MS Sans Serif 2";
                                       })).bytes,
                kShellDlg9),
      // Without DS_SETFONT the bytes after the title are the first item, even where they would
      // read as an "MS Sans Serif" font block: the program's bytes with only the bit cleared.
      Unchanged("NoSetFontUnchanged", WithWordAt(program.bytes, 12, 0x0080), kShellDlg9),
      Unchanged("PlainTemplateUnchanged", PlainProgramTemplate(), kShellDlg9),
      Unchanged("OtherVersionUnchanged",
                Build(ProgramTemplateWith([](TemplateSpec& spec) { spec.version = 2; })).bytes,
                kShellDlg9),
      // A replacement that names no font leaves the template as it is.
      Unchanged("EmptyNewFaceUnchanged", program.bytes, {u"", 9}),
      Unchanged("NewFaceWithNulUnchanged", program.bytes,
                {std::u16string_view(u"MS\0Gothic", 9), 9}),
      Unchanged("ZeroNewSizeUnchanged", program.bytes, {u"MS Shell Dlg", 0}),

      // Malformed templates are refused whole.
      Unchanged("EmptyUnchanged", {}, kShellDlg9),
      Unchanged("TitleUnterminatedUnchanged", Prefix(program.bytes, program.fontBlock - 2),
                kShellDlg9),
      Unchanged("FaceUnterminatedUnchanged", Prefix(program.bytes, items[0].first - 4), kShellDlg9),
      Unchanged("FaceEndsMidUnitUnchanged", Prefix(program.bytes, items[0].first - 3), kShellDlg9),
      Unchanged("MenuOrdinalCutUnchanged",
                Prefix(Build(ProgramTemplateWith([](TemplateSpec& spec) {
                         spec.menu = uint16_t{7};
                       })).bytes,
                       28),
                kShellDlg9),
      Unchanged("MoreItemsThanDataUnchanged", Build(ProgramTemplateWith([](TemplateSpec& spec) {
                                                spec.declaredItemCount = 4;
                                              })).bytes,
                kShellDlg9),
      Unchanged("MaxItemCountUnchanged", Build(ProgramTemplateWith([](TemplateSpec& spec) {
                                           spec.declaredItemCount = 0xFFFF;
                                         })).bytes,
                kShellDlg9),
      // The last item says it has 3 bytes of creation data where the template holds none.
      Unchanged("ExtraDataPastEndUnchanged", WithWordAt(program.bytes, items[2].second - 2, 3),
                kShellDlg9),
  };
}

class ReplaceTemplateFontTest : public testing::TestWithParam<RewriteRow> {};

TEST_P(ReplaceTemplateFontTest, RewritesOnlyTheFont) {
  const RewriteRow& row = GetParam();
  const std::optional<std::vector<uint8_t>> copy =
      ReplaceTemplateFont(row.input.data(), row.input.size(), kTemplateFont, row.to);
  if (!row.expected) {
    EXPECT_FALSE(copy.has_value());
    return;
  }
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(*copy, row.expected->bytes);

  // The header, menu, class and title are the template's own bytes.
  EXPECT_EQ(Prefix(*copy, row.inputLayout->fontBlock),
            Prefix(row.input, row.inputLayout->fontBlock));
  // Each item is the template's item byte for byte, on a DWORD boundary of the copy.
  ASSERT_EQ(row.expected->items.size(), row.inputLayout->items.size());
  for (size_t i = 0; i < row.inputLayout->items.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "item " << i);
    const auto placed = row.expected->items[i];
    EXPECT_EQ(placed.first % 4, 0u);
    ASSERT_LE(placed.second, copy->size());
    EXPECT_EQ(Slice(*copy, placed), Slice(row.input, row.inputLayout->items[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceTemplateFontTest, testing::ValuesIn(RewriteRows()),
                         [](const testing::TestParamInfo<RewriteRow>& info) {
                           return info.param.name;
                         });

// Every cut of a template that would be rewritten ends inside something the layout needs, so
// each one is refused; each prefix sits in a buffer of its own length, for AddressSanitizer.
TEST(ReplaceTemplateFont, RefusesEveryTruncation) {
  for (const RewriteRow& row : RewriteRows()) {
    if (!row.expected) continue;
    const std::vector<uint8_t> whole = row.inputLayout->bytes;
    for (size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(testing::Message() << row.name << ", first " << length << " bytes");
      const std::vector<uint8_t> prefix = Prefix(whole, length);
      EXPECT_FALSE(
          ReplaceTemplateFont(prefix.data(), prefix.size(), kTemplateFont, row.to).has_value());
    }
  }
}

struct PointSizeRow {
  const char* reason;
  int32_t lfHeight;
  int32_t pixelsPerInch;
  std::optional<int32_t> points;
};

const PointSizeRow kPointSizeRows[] = {
    {"the stock GUI font at 96 DPI", -12, 96, 9},
    {"8.25 rounds down", -11, 96, 8},
    {"9.75 rounds up", -13, 96, 10},
    {"10.5 is a half and rounds away from zero", -14, 96, 11},
    {"a positive height counts by its size too", 12, 96, 9},
    {"120 DPI, exact", -15, 120, 9},
    {"120 DPI, 9.6 rounds up", -16, 120, 10},
    {"120 DPI, 7.8 rounds up", 13, 120, 8},
    {"no height is no size", 0, 96, 0},
    {"a zero divisor gives no size", -12, 0, std::nullopt},
    {"a negative divisor gives a negative size, a half again away from zero", -14, -96, -11},
    {"the most negative height at 1 DPI does not fit", INT32_MIN, 1, std::nullopt},
};

TEST(PointSizeFromHeight, RoundsHalfAwayFromZero) {
  for (const PointSizeRow& row : kPointSizeRows) {
    SCOPED_TRACE(row.reason);
    EXPECT_EQ(PointSizeFromHeight(row.lfHeight, row.pixelsPerInch), row.points);
  }
}

}  // namespace
