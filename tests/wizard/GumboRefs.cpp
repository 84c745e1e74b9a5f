// The references of a page read from the tree gumbo builds: a walk over the elements with the
// table of attributes that name files, for comparison with FindHtmlRefs.
#include "GumboRefs.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "wizard/CssUrls.h"

namespace {

// Strips space, tab, LF, CR and form feed from both ends. An empty or all-space string gives "",
// and " a.png\n" gives "a.png".
std::string Trim(const std::string& s) {
  const char* space = " \t\n\r\f";
  size_t b = s.find_first_not_of(space);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(space) - b + 1);
}

// An empty Elements list makes the attribute count on every element; otherwise only the listed
// tags count. Srcset marks values that hold a candidate list instead of one address.
struct TRefAttribute {
  const char* Name;
  std::initializer_list<GumboTag> Elements;
  bool Srcset;
};
const TRefAttribute kRefAttributes[] = {
    {"href", {}, false},
    {"src", {}, false},
    {"srcset", {GUMBO_TAG_IMG, GUMBO_TAG_SOURCE}, true},
    {"poster", {GUMBO_TAG_VIDEO}, false},
    {"data", {GUMBO_TAG_OBJECT}, false},
    {"background", {GUMBO_TAG_BODY, GUMBO_TAG_TABLE, GUMBO_TAG_TR, GUMBO_TAG_TD, GUMBO_TAG_TH}, false},
};

// Returns the row whose name matches and whose tags allow this element, or nullptr. For example,
// srcset on a div matches the name but not the tags.
const TRefAttribute* RefAttribute(const GumboElement& element, const char* name) {
  for (const TRefAttribute& a : kRefAttributes) {
    if (std::strcmp(a.Name, name) != 0) continue;
    if (a.Elements.size() == 0 ||
        std::find(a.Elements.begin(), a.Elements.end(), element.tag) != a.Elements.end())
      return &a;
  }
  return nullptr;
}

int LineOf(const GumboAttribute& a, const GumboElement& e) {
  if (a.value_start.line) return int(a.value_start.line);
  return a.name_start.line ? int(a.name_start.line) : int(e.start_pos.line);
}

// FindCssUrls receives the line the CSS text starts on and reports a line for each url; each url
// is trimmed before it is recorded.
void AddCss(THtmlRefs& out, const char* css, int line) {
  for (TCssUrl& u : FindCssUrls(css, line)) out.Refs.push_back(TPageRef{Trim(u.Url), u.Line});
}

void ReadElement(const GumboElement& e, THtmlRefs& out) {
  for (unsigned i = 0; i < e.attributes.length; ++i) {
    const auto& a = *static_cast<const GumboAttribute*>(e.attributes.data[i]);
    int line = LineOf(a, e);
    // style is tested first, so it reads as CSS on any element. A base href fills Base only while
    // Base is empty, so the first one wins, and it never goes into Refs.
    if (std::strcmp(a.name, "style") == 0) {
      AddCss(out, a.value, line);
    } else if (e.tag == GUMBO_TAG_BASE && std::strcmp(a.name, "href") == 0) {
      if (!out.Base) out.Base = TPageRef{Trim(a.value), line};
    } else if (const TRefAttribute* ref = RefAttribute(e, a.name)) {
      if (ref->Srcset) {
        // The candidates SrcsetUrls returns go in as they are, without Trim.
        for (std::string& url : SrcsetUrls(a.value)) out.Refs.push_back(TPageRef{std::move(url), line});
      } else {
        out.Refs.push_back(TPageRef{Trim(a.value), line});
      }
    }
  }
  if (e.tag == GUMBO_TAG_STYLE) {
    for (unsigned i = 0; i < e.children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(e.children.data[i]);
      // CDATA in an svg/math <style> is style text to a browser too.
      if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
        AddCss(out, child->v.text.text, int(child->v.text.start_pos.line));
    }
  }
}

}  // namespace

THtmlRefs GumboHtmlRefs(const std::string& html) {
  THtmlRefs out;
  // (With max_errors = 0 gumbo glues the name of a dropped duplicate attribute to the next one.)
  GumboOptions options = kGumboDefaultOptions;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  // The walk keeps a stack of its own instead of recursing, so the depth of a page does not deepen
  // the call stack.
  std::vector<const GumboNode*> stack{output->root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    const GumboElement& e = node->v.element;
    ReadElement(e, out);
    // Children are pushed last first, so the first child is popped next and the walk keeps
    // document order, the order FindHtmlRefs reports.
    for (unsigned i = e.children.length; i-- > 0;) stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
  }
  // The output is freed with the options it was parsed with, after every value has been copied
  // into std::string members of out.
  gumbo_destroy_output(&options, output);
  return out;
}
