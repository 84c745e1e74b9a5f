// Protects the reading of a page's references: the attributes that name files (on the
// elements that give them that meaning), srcset candidates, CSS in <style> and style
// attributes, decoded entities, source lines, <base>, the tokenizer's states, and its agreement
// with the HTML5 parser gumbo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GumboRefs.h"
#include "wizard/HtmlRefs.h"

namespace {

using TFound = std::vector<std::pair<std::string, int>>;

// Keeps the (url, line) pairs of Refs in the order FindHtmlRefs gives and leaves Base out, so a
// case's expectations compare in one EXPECT_EQ.
TFound Refs(const std::string& html) {
  TFound found;
  for (const TPageRef& r : FindHtmlRefs(html).Refs) found.emplace_back(r.Url, r.Line);
  return found;
}

// A string literal with the NUL bytes it holds.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the literal's final NUL, so N - 1 keeps every byte before it, inner NULs included:
  // Bytes("a\0b") has length 3, where std::string("a\0b") would stop at 1.
  return std::string(text, N - 1);
}

// Lines are 1-based and references come in document order; an empty expected list means no
// attribute of the page names a file.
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
  // SCOPED_TRACE puts the case's name in any failure, since all cases share one assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refs(c.html), c.expected);
  }
}

TEST(HtmlRefs, BaseIsKeptApart) {
  THtmlRefs r = FindHtmlRefs("<head>\n<base href=\" sub/ \"><base href=other/></head><img src=a.png>");
  // ASSERT stops the test before Base is dereferenced below when it is empty.
  ASSERT_TRUE(r.Base);
  EXPECT_EQ(r.Base->Url, "sub/");
  EXPECT_EQ(r.Base->Line, 2);
  EXPECT_EQ(r.Refs.size(), 1u);
  // A page without <base> leaves Base empty.
  EXPECT_FALSE(FindHtmlRefs("<img src=a.png>").Base);
}

// As the cases show, an address runs to the next whitespace, so commas inside it stay while a
// comma ending it closes the candidate. Commas and whitespace before a candidate are skipped,
// descriptors run to the next comma outside parentheses, and an empty srcset gives an empty list.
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

// No depth makes the reading slow: a page nested 200,000 elements deep gives its references.
TEST(HtmlRefs, DeepNestingIsRead) {
  std::string deep = "<html>\n<body>\n";
  for (int i = 0; i < 200000; ++i) deep += "<div><span style='background:url(s.png)'>";
  THtmlRefs r = FindHtmlRefs(deep + "\n<img src=a.png>");
  // ASSERT guards the front() and back() calls that follow.
  ASSERT_EQ(r.Refs.size(), 200001u);
  EXPECT_EQ(r.Refs.front().Url, "s.png");
  EXPECT_EQ(r.Refs.back().Url, "a.png");
  EXPECT_EQ(r.Refs.back().Line, 4);

  // End tags inside svg that close nothing, or close something deep down.
  std::string svg = "<svg><foreignObject><g>";
  for (int i = 0; i < 200000; ++i) svg += "<g><span>";
  for (int i = 0; i < 200000; ++i) svg += "</x></title></g>";
  EXPECT_EQ(Refs(svg + "<image href=i.png></foreignObject><image href=j.png>"), (TFound{{"i.png", 1}, {"j.png", 1}}));
}

// Where markup ends and text begins: the tokenizer's states for comments, declarations, raw
// text and script, and the tags that are dropped.
TEST(HtmlRefs, MarkupAndText) {
  // Each case lists the only references that must come out; an address written "no" sits in text
  // that must not be read as markup.
  struct Case {
    const char* name;
    std::string html;
    TFound expected;
  } cases[] = {
      {"comments that end at once", "<!--><img src=a><!---><img src=b>", {{"a", 1}, {"b", 1}}},
      {"comment ends at --> or --!>", "<!-- <img src=no> -- > --!><img src=c><!-- x ---><img src=d>",
       {{"c", 1}, {"d", 1}}},
      {"comment runs to the end", "<img src=a><!-- <img src=no>", {{"a", 1}}},
      {"doctype and bogus comments", "<!DOCTYPE html \"<img src=no>\"><?php <img src=no ?><img src=y></ 1 <img src=no>",
       {{"y", 1}}},
      {"not tags", "a < b <3 <img src=a> </> <img src=b>", {{"a", 1}, {"b", 1}}},
      {"raw text ends at its own end tag only",
       "<textarea><img src=no></textareax></TextArea ><img src=a><title></style><img src=no></title>"
       "<xmp><a href=no></xmp><iframe><a href=no></iframe/><noembed><a href=no></noembed>"
       "<noframes><a href=no></noframes><img src=b>",
       {{"a", 1}, {"b", 1}}},
      {"noscript is read (scripting off)", "<noscript><img src=a></noscript>", {{"a", 1}}},
      {"plaintext to the end", "<img src=a><plaintext></plaintext><img src=no>", {{"a", 1}}},
      {"script text", "<script>document.write('<img src=no>')</script><img src=a>", {{"a", 1}}},
      {"script escaped in a comment", "<script><!-- <img src=no> </script><img src=a>", {{"a", 1}}},
      {"script double escaped", "<script><!--<script>x</script><img src=no></script>--></script><img src=a>",
       {{"a", 1}}},
      {"unterminated tag dropped", "<img src=a><img src=b", {{"a", 1}}},
      {"unterminated value dropped", "<img src=a><img src=\"b><style>x{background:url(c)}</style><img src=d>",
       {{"a", 1}}},
      {"end tags give nothing", "</a href=x><img src=a>", {{"a", 1}}},
      {"first attribute of a name wins", "<img SRC=a src=b><a href=c HREF=d>", {{"a", 1}, {"c", 1}}},
      // (gumbo leaves the position of a missing value unset: the name's line is taken)
      {"attributes without value", "<img src><a href= ><a href=\"\"><img src=''><a\nhref\n>",
       {{"", 1}, {"", 1}, {"", 1}, {"", 1}, {"", 2}}},
      {"values run to space or >", "<img src=a\"b'c=d><a href=x/>", {{"a\"b'c=d", 1}, {"x/", 1}}},
      {"attributes glued after quotes", "<img alt=\"x\"src=\"a\"><a/href=b>", {{"a", 1}, {"b", 1}}},
      {"image is img", "<image srcset=\"a 1x\">", {{"a", 1}}},
      {"CDATA is a bogus comment in HTML", "<![CDATA[<img src=x>]]><img src=y>", {{"y", 1}}},
      {"CDATA in svg holds text", "<svg><![CDATA[<a href=no>]]><a xlink:href=a></a></svg>", {{"a", 1}}},
      {"CDATA in svg style is style text", "<svg><style>\n<![CDATA[\n.a { fill: url(b.svg#g) }\n]]>\n</style></svg>",
       {{"b.svg#g", 3}}},
      {"no raw text inside svg", "<svg><title>t</title><script><a href=b></script><style>x{background:url(c)}</style></svg>",
       {{"b", 1}, {"c", 1}}},
      {"raw text in svg integration points",
       "<svg><foreignObject><style><a href=no></style></foreignObject><style><a href=a></style></svg>", {{"a", 1}}},
      {"breaking out of svg", "<svg><p><style><a href=no></style><img src=a>", {{"a", 1}}},
      {"font leaves svg with color only", "<svg><font><style><a href=a></style></font><font color=red><style><a href=no>",
       {{"a", 1}}},
      {"math text points read HTML", "<math><mi><style><a href=no></style></mi><style><a href=a></style></math>",
       {{"a", 1}}},
      {"annotation-xml with HTML", "<math><annotation-xml encoding=\"Text/HTML\"><xmp><a href=no></xmp></annotation-xml></math>",
       {}},
      {"end of svg", "<svg><title></svg><textarea><a href=no></textarea><img src=a>", {{"a", 1}}},
      {"stray end tags in svg", "<svg></foreignObject></span><style><a href=a></style><p><xmp><a href=no></xmp>",
       {{"a", 1}}},
      // (gumbo errs on these: it takes "\0href" for href, stays in svg after </p>, keeps svg title
      // open after "</title >", and glues a dropped duplicate's name to the next attribute when it
      // records no errors)
      {"NUL starts an attribute name", Bytes("<a \0href=no><a h\0ref=no>"), {}},
      {"</p> leaves svg", "<svg><style></p><style><a href=no></style>", {}},
      {"end tags with spaces in svg", "<svg><title></title ><xmp><a href=a></xmp></svg >", {{"a", 1}}},
      {"duplicate names without value", "<img alt alt src=a>", {{"a", 1}}},
      {"xlink:href only in svg", "<a xlink:href=no><svg><a xlink:href=a href=b></svg>", {{"a", 1}, {"b", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refs(c.html), c.expected);
  }
}

// Character references in values, as the parser resolves them in attributes.
TEST(HtmlRefs, CharacterReferences) {
  // Expected values are UTF-8. References that resolve to nothing stay as written, and
  // out-of-range numbers such as &#0; or &#xD800; turn into the replacement character.
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {
      {"a&amp;b", "a&b"},
      {"a&ampb", "a&ampb"},          // legacy name followed by a letter stays
      {"a?x=1&copy=2", "a?x=1&copy=2"},  // followed by "="
      {"&copy.png", "\xC2\xA9.png"},
      {"&notit;", "&notit;"},
      {"&notin;", "\xE2\x88\x89"},
      {"&NotNestedGreaterGreater;", "\xE2\xAA\xA2\xCC\xB8"},
      {"&AMP&#65&#x41;&#X42", "&AAB"},
      {"&#;&#x;&#xg&nosuch;", "&#;&#x;&#xg&nosuch;"},
      {"&#0;&#x110000;&#xD800;&#99999999999;&#x8888888888;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#x80;&#150;&#x81;", "\xE2\x82\xAC\xE2\x80\x93\xC2\x81"},
      {"&", "&"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Each value is wrapped in a quoted href, which makes one reference; the ASSERT stops before
    // found[0] when none or several come out.
    TFound found = Refs(std::string("<a href=\"") + c.value + "\">");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].first, c.expected);
  }
}

// What the parser makes of bytes in values and style text: CR LF and CR are one line end; NUL,
// control characters, noncharacters and bytes that are not UTF-8 become U+FFFD (one for each
// longest start of a sequence).
TEST(HtmlRefs, LinesAndBytes) {
  EXPECT_EQ(Refs("<p>\r\n<img\rsrc=\r\"a\"><a\r\nhref='\nb'>\r\r<style>\r\nx{background:url(c)}</style>"),
            (TFound{{"a", 4}, {"b", 5}, {"c", 9}}));
  const char nul[] = "<img src=\"a\r\nb\rc\0d\">";
  // sizeof - 1 keeps the bytes after the inner NUL. Inside the value CR LF and CR become \n, and
  // the NUL becomes the replacement character.
  EXPECT_EQ(Refs(std::string(nul, sizeof nul - 1)), (TFound{{"a\nb\nc\xEF\xBF\xBD" "d", 1}}));
  const std::string fffd = "\xEF\xBF\xBD";
  // Each malformed run yields its own count of replacement characters, while the last, well-formed
  // four-byte sequence is kept unchanged.
  EXPECT_EQ(Refs("<img src=\"\xFF|\xC3|\xE0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xF0\x9F\x98\x80\">"),
            (TFound{{fffd + "|" + fffd + "|" + fffd + fffd + "|" + fffd + fffd + fffd + "|" + fffd + fffd + fffd +
                         fffd + "|\xF0\x9F\x98\x80",
                     1}}));
  // Control characters and noncharacters as bytes, not as references.
  EXPECT_EQ(Refs("<img src=\"\x01|\x0B|\x7F|\xC2\x85|\xEF\xB7\x90|\xF4\x8F\xBF\xBF|\t\x0C|&#1;\">"),
            (TFound{{fffd + "|" + fffd + "|" + fffd + "|" + fffd + "|" + fffd + "|" + fffd + "|\t\x0C|\x01", 1}}));
}

// Checks only that reading returns; no result is compared.
TEST(HtmlRefs, AcceptsAnyBytes) {
  std::string bytes;
  // 131 is odd, so (i * 131 + 7) % 256 takes each of the 256 byte values once every 256 bytes, 32
  // times over.
  for (int i = 0; i < 8192; ++i) bytes += char((i * 131 + 7) % 256);
  FindHtmlRefs(bytes);
  // The page ends inside an open <style>, in a url( whose first byte is NUL.
  const char withNul[] = "<img src=\"\0a\xFF.png\"><style>url(\0";
  FindHtmlRefs(std::string(withNul, sizeof withNul - 1));
}

// Agreement with gumbo, a full HTML5 parser: the same references on the same lines. Where the
// tree builder moves elements (tables) or copies them (formatting elements reopened after a
// paragraph), the lists are compared sorted by line and text, each entry once.
TFound Listed(const THtmlRefs& r, bool sorted) {
  // The base is listed under a "<base> " prefix so that it never equals an ordinary reference of
  // the same text.
  TFound found;
  if (r.Base) found.emplace_back("<base> " + r.Base->Url, r.Base->Line);
  for (const TPageRef& ref : r.Refs) found.emplace_back(ref.Url, ref.Line);
  // Sorting by line, then text, and removing repeats lets elements the tree builder moves or
  // copies compare equal, whatever their order or count.
  if (sorted) {
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    found.erase(std::unique(found.begin(), found.end()), found.end());
  }
  return found;
}

// Both readers go through Listed with the same flag, so a sorted comparison is sorted on both
// sides.
void ExpectSameAsGumbo(const std::string& html, bool sorted) {
  EXPECT_EQ(Listed(FindHtmlRefs(html), sorted), Listed(GumboHtmlRefs(html), sorted));
}

// Binary mode hands over the file's bytes as they are, CRs included, so the line counts see the
// file's own line ends.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// treeChanges selects the sorted comparison for the pages where gumbo's tree order differs from
// the source order.
TEST(HtmlRefsVsGumbo, TrickyPages) {
  struct Case {
    const char* name;
    std::string html;
    bool treeChanges;  // the tree builder moves or copies elements
  } cases[] = {
      {"entities with and without ;",
       "<a href='a&amp;b&amp c&ampd&copy=1&copy;&notit;&notin;&#65&#x42;&#0;&#x80;&#xD800;&#;&'>", false},
      {"&amp; in query strings", "<a href=\"p.html?a=1&amp;b=2&c=3&lang=en&reg;\">", false},
      {"unquoted values", "<img src=a.png alt=x><img src=b\"c'd=e/><a href=f?g=h&amp;i>", false},
      {"script holding tags", "<script>var a = '<a href=x>'; if (a<b) {}</script><a href=y>"
       "<script><!-- document.write('<script>x</script><img src=no>') --></script><img src=z>", false},
      {"comments holding tags", "<!-- <img src=x> --><!--><img src=a><!---><img src=b><!-- --!><img src=c>", false},
      {"textarea and title", "<textarea><img src=no></textarea><title><a href=no></title><a href=a>", false},
      {"svg with style and image",
       "<svg>\n<style>\n.a { fill: url(#g); background: url(bg.png) }</style>\n<image href=i.png "
       "xlink:href=j.png/>\n<a xlink:href=k.html><text>x</text></a></svg><style>b{background:url(h.png)}</style>",
       false},
      {"CDATA", "<svg><![CDATA[ <a href=no> ]]><a href=a/></svg><![CDATA[<img src=x>]]><img src=y>", false},
      {"template", "<template><img src=a><template><a href=b></template></template><img src=c>", false},
      {"CR LF line ends", "<html>\r\n<body>\r\n<img\r\nsrc=a>\r<img src=\r\n'b'>\r\n\r<a\rhref\r=\rc>", false},
      {"duplicate attributes", "<img src=a SRC=b Src='c'><a href=d href=e style=\"background:url(f)\" style=x>"
       "<img alt alt src=g><img alt=1 alt src=h>", false},
      {"a NUL byte", Bytes("<img src=\"a\0b\"><style>x{background:url(c\0d)}</style>\0<img src=e\0>"),
       false},
      {"invalid UTF-8", "<img src=\"\xFFa\xC3\xE0\x80\xED\xA0\x80\xF4\x90\x80\x80\xF0\x9F\x98\x80.png\">", false},
      {"base", "<head><base target=x><base href='sub/'><base href=other/></head><a href=a>", false},
      {"raw text elements", "<xmp><a href=no></xmp><iframe><a href=no></iframe><noembed><a href=no></noembed>"
       "<noframes><a href=no></noframes><noscript><a href=a></noscript><plaintext><a href=no>", true},
      {"math", "<math><mi><style>x{background:url(a)}</style></mi><mtext><img src=b></mtext>"
       "<annotation-xml encoding=text/html><xmp><a href=no></xmp></annotation-xml><style><a href=c></style></math>",
       false},
      {"svg break out", "<svg><g><p><style><a href=no></style><img src=a><svg><font color=red><xmp><a href=no></xmp>",
       false},
      {"image is img", "<image srcset='a 1x, b 2x' src=c><svg><image srcset=d src=e></svg>", false},
      {"element rules", "<body background=a><table background=b><tr background=c><td background=d><th background=e>"
       "</table><video poster=f><object data=g></object><div data=no poster=no background=no>", false},
      {"content moved before its table", "<table><tr><td>x</td></tr><img src=a><a href=b>y</a></table>", true},
      {"formatting element reopened", "<p><a href=a><b style='background:url(b)'>x<p>y</b></a>", true},
      {"doctype and bogus comments", "<!DOCTYPE html PUBLIC \"x\"><?xml version=1?><img src=a></ x><img src=b>", false},
      {"svg with stray end tags",
       "<svg><foreignObject><g><g><span><g><span></x></title></g><image href=a></foreignObject><style>url(b)</style>"
       "</g></svg><math><mi><p></mi></math></p><style>url(c)</style></math><xmp><a href=d></xmp>",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsGumbo(c.html, c.treeChanges);
  }
}

// Pages that once disagreed (found by the fuzz target) and the examples of the repository.
TEST(HtmlRefsVsGumbo, FixturePages) {
  int pages = 0;
  // Both folders under the path of the INK_SOURCE_DIR macro are walked recursively, and .html and
  // .htm files are taken.
  for (const char* dir : {"/tests/wizard/html", "/examples"})
    for (const auto& f : std::filesystem::recursive_directory_iterator(std::string(INK_SOURCE_DIR) + dir))
      if (f.path().extension() == ".html" || f.path().extension() == ".htm") {
        SCOPED_TRACE(f.path().string());
        // Fixture pages are always compared sorted, since any of them may hold tables or reopened
        // formatting elements.
        ExpectSameAsGumbo(ReadAll(f.path()), true);
        ++pages;
      }
  // An empty or wrong folder fails here instead of passing with nothing compared.
  EXPECT_GT(pages, 0);
}

// Every page of the documentation installed on the machine (python3.11-doc and others).
TEST(HtmlRefsVsGumbo, InstalledDocumentation) {
  // Errors go to ec instead of throwing. A missing tree skips the test, folders denied by
  // permission are skipped, and any other error ends the walk.
  std::error_code ec;
  if (!std::filesystem::is_directory("/usr/share/doc", ec)) GTEST_SKIP() << "no /usr/share/doc";
  int pages = 0;
  auto options = std::filesystem::directory_options::skip_permission_denied;
  for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/doc", options, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Only regular files ending in .html are taken here; .htm files are not.
    if (it->path().extension() != ".html" || !it->is_regular_file(ec)) continue;
    SCOPED_TRACE(it->path().string());
    ExpectSameAsGumbo(ReadAll(it->path()), true);
    ++pages;
  }
  // The test is reported as skipped, not passed, when no page was compared.
  if (pages == 0) GTEST_SKIP() << "no HTML pages under /usr/share/doc";
  // The count goes to standard output for the test log.
  std::printf("compared %d pages\n", pages);
}

}  // namespace
