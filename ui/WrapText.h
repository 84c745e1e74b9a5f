// Word wrapping as the memo shows its lines: computed from a text-width function, so the
// same lines come out with or without a display.
#pragma once
#include <functional>
#include <string>
#include <vector>

// Width in pixels of a UTF-8 text.
using TTextMeasure = std::function<int(const std::string&)>;

// Splits each line into the lines shown in a box `width` pixels wide: a line is broken after
// the last space that still fits (the spaces at the break are not shown); a word wider than
// the box is broken between characters; an empty line stays one empty line. Characters are
// never split inside their UTF-8 sequence. A width below 1 leaves the lines unbroken.
std::vector<std::string> WrapLines(const std::vector<std::string>& lines, int width,
                                   const TTextMeasure& measure);

// A measure for tests and layouts without a display: every character is `charWidth` wide.
TTextMeasure FixedPitchMeasure(int charWidth);
