// The measured differences as data: byte ranges and the UTF-16 unit each range starts at.
#include "check/posix/WindowsTableGaps.h"

namespace check {

namespace {

struct SingleByteRange {
  uint32_t codePage;
  uint8_t first;
  uint8_t last;
  char16_t firstUnit;
  bool mapped;
};

// Windows fills these gaps with private-use characters; 0xCA in 1255 is a real character.
constexpr SingleByteRange kSingleByteGaps[] = {
    {874, 0xDB, 0xDE, 0xF8C1, false},  {874, 0xFC, 0xFF, 0xF8C5, false},
    {932, 0xA0, 0xA0, 0xF8F0, false},  {932, 0xFD, 0xFF, 0xF8F1, false},
    {936, 0xFF, 0xFF, 0xF8F5, false},  {949, 0xFF, 0xFF, 0xF8F7, false},
    {950, 0xFF, 0xFF, 0xF8F8, false},  {1253, 0xAA, 0xAA, 0xF8F9, false},
    {1253, 0xD2, 0xD2, 0xF8FA, false}, {1253, 0xFF, 0xFF, 0xF8FB, false},
    {1255, 0xCA, 0xCA, 0x05BA, true},  {1255, 0xD9, 0xDF, 0xF88D, false},
    {1255, 0xFB, 0xFC, 0xF894, false}, {1255, 0xFF, 0xFF, 0xF896, false},
    {1257, 0xA1, 0xA1, 0xF8FC, false}, {1257, 0xA5, 0xA5, 0xF8FD, false},
};

struct TrailRange {
  uint8_t first;
  uint8_t last;
};

// Leads firstLead..lastLead, each with the trail bytes of its ranges in order, numbered on from
// firstUnit: lead by lead, trail by trail.
struct DoubleByteBlock {
  uint32_t codePage;
  uint8_t firstLead;
  uint8_t lastLead;
  TrailRange trails[2];
  char16_t firstUnit;
};

constexpr TrailRange kNone = {1, 0};

constexpr DoubleByteBlock kDoubleByteGaps[] = {
    // 936: the user-defined areas, then the GBK code points Windows maps to private use.
    {936, 0xAA, 0xAF, {{0xA1, 0xFE}, kNone}, 0xE000},
    {936, 0xF8, 0xFE, {{0xA1, 0xFE}, kNone}, 0xE234},
    {936, 0xA1, 0xA7, {{0x40, 0x7E}, {0x80, 0xA0}}, 0xE4C6},
    {936, 0xA2, 0xA2, {{0xAB, 0xB0}, kNone}, 0xE766},
    {936, 0xA2, 0xA2, {{0xE3, 0xE4}, kNone}, 0xE76C},
    {936, 0xA2, 0xA2, {{0xEF, 0xF0}, kNone}, 0xE76E},
    {936, 0xA2, 0xA2, {{0xFD, 0xFE}, kNone}, 0xE770},
    {936, 0xA4, 0xA4, {{0xF4, 0xFE}, kNone}, 0xE772},
    {936, 0xA5, 0xA5, {{0xF7, 0xFE}, kNone}, 0xE77D},
    {936, 0xA6, 0xA6, {{0xB9, 0xC0}, kNone}, 0xE785},
    {936, 0xA6, 0xA6, {{0xD9, 0xDF}, kNone}, 0xE78D},
    {936, 0xA6, 0xA6, {{0xEC, 0xED}, kNone}, 0xE794},
    {936, 0xA6, 0xA6, {{0xF3, 0xF3}, kNone}, 0xE796},
    {936, 0xA6, 0xA6, {{0xF6, 0xFE}, kNone}, 0xE797},
    {936, 0xA7, 0xA7, {{0xC2, 0xD0}, kNone}, 0xE7A0},
    {936, 0xA7, 0xA7, {{0xF2, 0xFE}, kNone}, 0xE7AF},
    {936, 0xA8, 0xA8, {{0x96, 0xA0}, kNone}, 0xE7BC},
    {936, 0xA8, 0xA8, {{0xBC, 0xBC}, kNone}, 0xE7C7},
    {936, 0xA8, 0xA8, {{0xBF, 0xBF}, kNone}, 0xE7C8},
    {936, 0xA8, 0xA8, {{0xC1, 0xC4}, kNone}, 0xE7C9},
    {936, 0xA8, 0xA8, {{0xEA, 0xFE}, kNone}, 0xE7CD},
    {936, 0xA9, 0xA9, {{0x58, 0x58}, kNone}, 0xE7E2},
    {936, 0xA9, 0xA9, {{0x5B, 0x5B}, kNone}, 0xE7E3},
    {936, 0xA9, 0xA9, {{0x5D, 0x5F}, kNone}, 0xE7E4},
    {936, 0xA9, 0xA9, {{0x89, 0x95}, kNone}, 0xE7E7},
    {936, 0xA9, 0xA9, {{0x97, 0xA3}, kNone}, 0xE7F4},
    {936, 0xA9, 0xA9, {{0xF0, 0xFE}, kNone}, 0xE801},
    {936, 0xD7, 0xD7, {{0xFA, 0xFE}, kNone}, 0xE810},
    {936, 0xFE, 0xFE, {{0x50, 0x7E}, {0x80, 0xA0}}, 0xE815},
    // 949: the user-defined area.
    {949, 0xC9, 0xC9, {{0xA1, 0xFE}, kNone}, 0xE000},
    {949, 0xFE, 0xFE, {{0xA1, 0xFE}, kNone}, 0xE05E},
    // 950: the user-defined areas.
    {950, 0xFA, 0xFE, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xE000},
    {950, 0x8E, 0xA0, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xE311},
    {950, 0x81, 0x8D, {{0x40, 0x7E}, {0xA1, 0xFE}}, 0xEEB8},
};

struct DoubleByteLayout {
  uint32_t codePage;
  TrailRange leads[2];
  char16_t defaultCharacter;
};

constexpr DoubleByteLayout kDoubleByteLayouts[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, 0x30FB},
    {936, {{0x81, 0xFE}, kNone}, u'?'},
    {949, {{0x81, 0xFE}, kNone}, u'?'},
    {950, {{0x81, 0xFE}, kNone}, u'?'},
};

bool InRange(TrailRange range, uint8_t byte) { return byte >= range.first && byte <= range.last; }

size_t RangeSize(TrailRange range) {
  return range.last >= range.first ? range.last - range.first + 1u : 0u;
}

const DoubleByteLayout* LayoutOf(uint32_t codePage) {
  for (const DoubleByteLayout& layout : kDoubleByteLayouts) {
    if (layout.codePage == codePage) return &layout;
  }
  return nullptr;
}

}  // namespace

std::optional<TableGapUnit> SingleByteGap(uint32_t codePage, uint8_t byte) {
  for (const SingleByteRange& range : kSingleByteGaps) {
    if (range.codePage == codePage && byte >= range.first && byte <= range.last) {
      return TableGapUnit{static_cast<char16_t>(range.firstUnit + (byte - range.first)),
                          range.mapped};
    }
  }
  return std::nullopt;
}

std::optional<char16_t> DoubleByteGap(uint32_t codePage, uint8_t lead, uint8_t trail) {
  for (const DoubleByteBlock& block : kDoubleByteGaps) {
    if (block.codePage != codePage || lead < block.firstLead || lead > block.lastLead) continue;
    const size_t perLead = RangeSize(block.trails[0]) + RangeSize(block.trails[1]);
    size_t index = (lead - block.firstLead) * perLead;
    if (InRange(block.trails[0], trail)) {
      index += trail - block.trails[0].first;
    } else if (InRange(block.trails[1], trail)) {
      index += RangeSize(block.trails[0]) + (trail - block.trails[1].first);
    } else {
      continue;
    }
    return static_cast<char16_t>(block.firstUnit + index);
  }
  return std::nullopt;
}

bool IsDoubleByteCodePage(uint32_t codePage) { return LayoutOf(codePage) != nullptr; }

bool IsLeadByteOf(uint32_t codePage, uint8_t byte) {
  const DoubleByteLayout* layout = LayoutOf(codePage);
  return layout != nullptr && (InRange(layout->leads[0], byte) || InRange(layout->leads[1], byte));
}

char16_t DefaultCharacterOf(uint32_t codePage) {
  const DoubleByteLayout* layout = LayoutOf(codePage);
  return layout != nullptr ? layout->defaultCharacter : u'?';
}

}  // namespace check
