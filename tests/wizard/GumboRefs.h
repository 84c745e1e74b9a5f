// The references of a page as the HTML5 parser gumbo sees them: the reference the page check's
// own tokenizer is compared with (tests, fuzz targets and benchmarks only).
#pragma once
#include <string>

#include "wizard/HtmlRefs.h"

// The same attributes and style text as FindHtmlRefs, read from gumbo's tree in tree order
// (the CDATA sections of an svg/math <style> count as its text, as a browser reads them).
THtmlRefs GumboHtmlRefs(const std::string& html);
