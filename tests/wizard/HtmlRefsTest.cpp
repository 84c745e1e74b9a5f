// Protects the reading of a page's references: the attributes that name files (on the
// elements that give them that meaning), srcset candidates, CSS in <style> and style
// attributes, decoded entities, source lines, <base>, and the depth guard.
#include <gtest/gtest.h>

#include "wizard/HtmlRefs.h"

namespace {

using TFound = std::vector<std::pair<std::string, int>>;

TFound Refs(const std::string& html) {
  TFound found;
  for (const TPageRef& r : FindHtmlRefs(html).Refs) found.emplace_back(r.Url, r.Line);
  return found;
}

TEST(HtmlRefs, TakesTheAttributesThatNameFiles) {
  struct Case {
    const char* name;
    std::string html;
    TFound expected;
  } cases[] = {
      {"href and src anywhere", "<link href=s.css><a href=p.html>x</a><img src=a.png><script src=j.js></script>",
       {{"s.css", 1}, {"p.html", 1}, {"a.png", 1}, {"j.js", 1}}},
      {"srcset candidates", "<img srcset=\"a.png 1x, b.png 2x\"><picture><source srcset=\"c.png 480w,d.png\"></picture>",
       {{"a.png", 1}, {"b.png", 1}, {"c.png", 1}, {"d.png", 1}}},
      {"poster of a video, data of an object", "<video poster=p.jpg src=v.mp4></video><object data=o.swf></object>",
       {{"p.jpg", 1}, {"v.mp4", 1}, {"o.swf", 1}}},
      {"background of body and cells", "<body background=bg.gif><table background=t.gif><tr><td background=c.gif>",
       {{"bg.gif", 1}, {"t.gif", 1}, {"c.gif", 1}}},
      {"attributes without that meaning", "<div data=no.png poster=no.jpg background=no.gif srcset=no.png>", {}},
      {"entities decoded, spaces trimmed", "<a href=\" a&amp;b.html \">x</a><img src='caf&eacute;.png'>",
       {{"a&b.html", 1}, {"caf\xC3\xA9.png", 1}}},
      {"lines of attributes", "<html>\n<img\n  alt=x\n  src=\"a.png\">\n<a href=b.html>", {{"a.png", 4}, {"b.html", 5}}},
      {"style attribute", "<p>\n<div style=\"background: url(x.png)\">", {{"x.png", 2}}},
      {"style element over lines", "<style>\nbody { background: url(a.png) }\n\n@import 'b.css';\n</style>",
       {{"a.png", 2}, {"b.css", 4}}},
      {"scripts and comments are not read",
       "<script>var s = '<img src=no.png>';</script><!-- <img src=no.png> --><img src=yes.png>", {{"yes.png", 1}}},
      {"svg links", "<svg><use href=\"i.svg#a\"/><image xlink:href=\"p.png\"/></svg>", {{"i.svg#a", 1}, {"p.png", 1}}},
      {"template content", "<template><img src=t.png></template>", {{"t.png", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refs(c.html), c.expected);
  }
}

TEST(HtmlRefs, BaseIsKeptApart) {
  THtmlRefs r = FindHtmlRefs("<head>\n<base href=\" sub/ \"><base href=other/></head><img src=a.png>");
  ASSERT_TRUE(r.Base);
  EXPECT_EQ(r.Base->Url, "sub/");
  EXPECT_EQ(r.Base->Line, 2);
  EXPECT_EQ(r.Refs.size(), 1u);
  EXPECT_FALSE(FindHtmlRefs("<img src=a.png>").Base);
}

TEST(HtmlRefs, SrcsetCandidates) {
  struct Case {
    const char* srcset;
    std::vector<std::string> expected;
  } cases[] = {
      {"a.png 1x, b.png 2x", {"a.png", "b.png"}},
      {"a.png, b.png", {"a.png", "b.png"}},
      {"a.png,b.png", {"a.png,b.png"}},  // a comma inside an address belongs to it
      {"a.png, , b.png 2x,", {"a.png", "b.png"}},
      {"  a.png  ", {"a.png"}},
      {",,a.png 100w,,", {"a.png"}},
      {"data:image/png;base64,AA,AA 2x, c.png", {"data:image/png;base64,AA,AA", "c.png"}},
      {"a.png (x, y) 1x, b.png", {"a.png", "b.png"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.srcset);
    EXPECT_EQ(SrcsetUrls(c.srcset), c.expected);
  }
}

// Elements nested past the limit are not handed to the parser, whose time grows with the
// square of the depth; pages that leave many elements open that close by themselves are read.
TEST(HtmlRefs, DeepNestingIsRefusedQuickly) {
  std::string deep = "<html>\n<body>\n";
  for (int i = 0; i < 200000; ++i) deep += "<div>";
  THtmlRefs r = FindHtmlRefs(deep + "<img src=a.png>");
  EXPECT_EQ(r.TooDeepAt, 3);
  EXPECT_TRUE(r.Refs.empty());

  std::string flat;
  for (int i = 0; i < 3 * kMaxNesting; ++i) flat += "<p>x<li>y<tr><td>z<img src=a.png><br>\n";
  for (int i = 0; i < 3 * kMaxNesting; ++i) flat += "<div>x</div><span>y</span>";
  r = FindHtmlRefs(flat + "<img src=last.png>");
  EXPECT_EQ(r.TooDeepAt, 0);
  ASSERT_FALSE(r.Refs.empty());
  EXPECT_EQ(r.Refs.back().Url, "last.png");

  std::string justUnder;
  for (int i = 0; i < kMaxNesting - 10; ++i) justUnder += "<div>";
  r = FindHtmlRefs(justUnder + "<img src=a.png>");
  EXPECT_EQ(r.TooDeepAt, 0);
  EXPECT_EQ(r.Refs.size(), 1u);
}

TEST(HtmlRefs, AcceptsAnyBytes) {
  std::string bytes;
  for (int i = 0; i < 8192; ++i) bytes += char((i * 131 + 7) % 256);
  FindHtmlRefs(bytes);
  const char withNul[] = "<img src=\"\0a\xFF.png\"><style>url(\0";
  FindHtmlRefs(std::string(withNul, sizeof withNul - 1));
}

}  // namespace
