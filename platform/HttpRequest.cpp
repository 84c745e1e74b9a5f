// HTTP/1.x request heads (RFC 9110/9112), routing of the viewer's requests, content types.
#include "platform/HttpRequest.h"

#include <cstring>

#include "base/Paths.h"
#include "base/Uri.h"

namespace {

// tchar of RFC 9110: the characters of methods and header names.
bool IsTokenChar(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}
// An empty string is never a token, so an empty method or an empty header name fails here.
bool IsToken(const std::string& s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}
// Visible ASCII, as a request target may hold.
bool IsTargetText(const std::string& s) {
  // Space, control bytes, DEL and every byte above 0x7F are refused, so a target holding a raw
  // space or raw UTF-8 fails; percent-decoding is left to the router.
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c >= 0x7F) return false;
  return true;
}
// Only A to Z change; bytes above 0x7F pass through, so UTF-8 text keeps its bytes.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
std::string TrimOws(const std::string& s) {
  // For an empty or all-blank s both finds give npos, which the check on b catches; otherwise " a
  // b\t" gives b=1, e=3 and the result "a b".
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits the head into lines at LF, dropping a CR before it.
std::vector<std::string> HeadLines(const char* data, size_t size) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    // A CR is dropped only when it lies inside this line (i > start): "GET\r\n" gives "GET". Bytes
    // after the final LF form no line.
    size_t end = i > start && data[i - 1] == '\r' ? i - 1 : i;
    lines.emplace_back(data + start, end - start);
    start = i + 1;
  }
  return lines;
}

THttpParse ParseRequestLine(const std::string& line, THttpRequest& r) {
  const size_t sp1 = line.find(' ');
  if (sp1 == std::string::npos) return THttpParse::Bad;
  const size_t sp2 = line.find(' ', sp1 + 1);
  // Exactly two spaces are allowed: "GET /a HTTP/1.1" splits at 3 and 6; a third space, or a space
  // inside the target, makes it Bad.
  if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) return THttpParse::Bad;
  r.Method = line.substr(0, sp1);
  r.Target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string version = line.substr(sp2 + 1);
  if (!IsToken(r.Method) || !IsTargetText(r.Target)) return THttpParse::Bad;
  // Any other version string, such as "HTTP/2.0" or "http/1.1", is Bad.
  if (version == "HTTP/1.1") r.MinorVersion = 1;
  else if (version == "HTTP/1.0") r.MinorVersion = 0;
  else return THttpParse::Bad;
  return THttpParse::Complete;
}

struct TContentType {
  const char* Extension;
  const char* Type;
};
// Extensions are stored in lower case because ContentTypeOf lowers the file's extension before
// comparing; the first matching entry wins.
const TContentType kContentTypes[] = {
    {".htm", "text/html"},       {".html", "text/html"},          {".shtml", "text/html"},
    {".shtm", "text/html"},      {".xhtml", "application/xhtml+xml"}, {".css", "text/css"},
    {".js", "text/javascript"},  {".mjs", "text/javascript"},     {".json", "application/json"},
    {".txt", "text/plain"},      {".xml", "application/xml"},     {".svg", "image/svg+xml"},
    {".png", "image/png"},       {".jpg", "image/jpeg"},          {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},       {".bmp", "image/bmp"},           {".ico", "image/vnd.microsoft.icon"},
    {".webp", "image/webp"},     {".avif", "image/avif"},         {".wav", "audio/wav"},
    {".mp3", "audio/mpeg"},      {".ogg", "audio/ogg"},           {".oga", "audio/ogg"},
    {".mid", "audio/midi"},      {".midi", "audio/midi"},         {".mp4", "video/mp4"},
    {".webm", "video/webm"},     {".ogv", "video/ogg"},           {".avi", "video/x-msvideo"},
    {".pdf", "application/pdf"}, {".woff", "font/woff"},          {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},        {".otf", "font/otf"},            {".zip", "application/zip"},
};

struct TReason {
  int Status;
  const char* Text;
};
// The statuses the server sends; any other gets "Error" from ReasonOf.
const TReason kReasons[] = {{200, "OK"},
                            {400, "Bad Request"},
                            {404, "Not Found"},
                            {405, "Method Not Allowed"},
                            {431, "Request Header Fields Too Large"},
                            {500, "Internal Server Error"}};

}  // namespace

// ParseHttpRequest stores names lower-cased, so name must be lower case too; a header present with
// an empty value also gives "".
std::string THttpRequest::Header(const std::string& name) const {
  for (const auto& h : Headers)
    if (h.first == name) return h.second;
  return "";
}

// RouteHttpRequest counts with this to refuse an absent or repeated Host and any
// Transfer-Encoding.
size_t THttpRequest::HeaderCount(const std::string& name) const {
  size_t n = 0;
  for (const auto& h : Headers) n += h.first == name;
  return n;
}

bool THttpRequest::KeepAlive() const {
  // Connection is a comma-separated list of options.
  bool close = false, keep = false;
  for (const auto& h : Headers) {
    if (h.first != "connection") continue;
    const std::string v = AsciiLower(h.second);
    size_t pos = 0;
    // Testing pos <= v.size() also reads the piece after the last comma: "Keep-Alive, close"
    // lowers to "keep-alive, close" and yields the options "keep-alive" and "close".
    while (pos <= v.size()) {
      size_t comma = v.find(',', pos);
      if (comma == std::string::npos) comma = v.size();
      const std::string option = TrimOws(v.substr(pos, comma - pos));
      close = close || option == "close";
      keep = keep || option == "keep-alive";
      // After the last piece comma equals v.size(), so pos becomes size + 1 and the loop ends.
      pos = comma + 1;
    }
  }
  // "close" wins over "keep-alive" wherever either appears, in any of the Connection headers.
  if (close) return false;
  return MinorVersion == 1 || keep;
}

THttpParse ParseHttpRequest(const char* data, size_t size, THttpRequest& request, size_t& consumed) {
  // The head ends at the first empty line; empty lines before the request line are skipped
  // (RFC 9112, 2.2).
  size_t start = 0;
  while (start < size && (data[start] == '\r' || data[start] == '\n')) ++start;
  // head and end count from the first byte after the skipped blank lines; consumed adds start back
  // later.
  const char* head = data + start;
  const size_t available = size - start;
  size_t end = std::string::npos;  // one past the head's final LF
  // The limit counts the skipped empty lines too, so that a stream of them cannot grow the
  // connection's buffer for ever.
  for (size_t i = 0; i < available && start + i < kMaxRequestHead; ++i) {
    if (head[i] != '\n') continue;
    // An LF right after an LF, or after CR LF, ends the head: in "GET / HTTP/1.1\r\n\r\n" this
    // happens at i=17, so end is 18, the whole input.
    if (i >= 1 && head[i - 1] == '\n') end = i + 1;
    else if (i >= 2 && head[i - 1] == '\r' && head[i - 2] == '\n') end = i + 1;
    if (end != std::string::npos) break;
  }
  // With no end inside the limit, the result is TooLarge once size reaches kMaxRequestHead
  // (skipped blank lines included), else Incomplete so the caller reads more.
  if (end == std::string::npos) return size >= kMaxRequestHead ? THttpParse::TooLarge : THttpParse::Incomplete;

  // request is reset only here, so an Incomplete or TooLarge call leaves the caller's request
  // untouched.
  request = THttpRequest{};
  // The last line is the empty one that ended the head: the example above gives "GET / HTTP/1.1"
  // and "".
  std::vector<std::string> lines = HeadLines(head, end);
  lines.pop_back();  // the empty line
  if (lines.empty()) return THttpParse::Bad;
  if (ParseRequestLine(lines[0], request) != THttpParse::Complete) return THttpParse::Bad;
  // Checked after the request line is accepted: 100 header lines pass, 101 give TooLarge.
  if (lines.size() - 1 > kMaxRequestHeaders) return THttpParse::TooLarge;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t colon = line.find(':');
    // No colon, an empty or malformed name, or a folded line (leading white space): refused.
    if (colon == std::string::npos) return THttpParse::Bad;
    const std::string name = line.substr(0, colon);
    if (!IsToken(name)) return THttpParse::Bad;
    const std::string value = TrimOws(line.substr(colon + 1));
    // Tabs inside the value are kept; any other control byte or DEL makes the head Bad, while
    // bytes above 0x7F pass.
    for (unsigned char c : value)
      if ((c < 0x20 && c != '\t') || c == 0x7F) return THttpParse::Bad;
    // Names are lowered for Header and HeaderCount; values keep their case, and repeated headers
    // stay in arrival order.
    request.Headers.emplace_back(AsciiLower(name), value);
  }
  // consumed includes the skipped blank lines, so the caller erases exactly this request and keeps
  // any pipelined bytes after it.
  consumed = start + end;
  return THttpParse::Complete;
}

// A path below the folder: names joined by "/", none empty, "." or "..", no NUL byte.
static bool IsRelativeFilePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // "a//b", "a/", "/a" and "a/../b" each hold an empty, "." or ".." step and are refused;
    // "a/b.htm" passes.
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

THttpRoute RouteHttpRequest(const THttpRequest& request, const std::string& token, const std::string& host) {
  THttpRoute route;
  // The client's wish starts the value; the 405 and 400 answers below force it off, while 404
  // keeps it.
  route.KeepAlive = request.KeepAlive();
  const bool head = request.Method == "HEAD";
  if (!head && request.Method != "GET") {
    route.Status = 405;
    route.KeepAlive = false;  // a body may follow that is never read
    return route;
  }
  route.HeadOnly = head;
  const std::string length = request.Header("content-length");
  // Any Transfer-Encoding, or a Content-Length other than exactly "0" (even "00"), counts as a
  // body; it is never read, so the connection is not kept.
  if (request.HeaderCount("transfer-encoding") != 0 || (!length.empty() && length != "0")) {
    route.Status = 400;
    route.KeepAlive = false;
    return route;
  }
  // Only this address and port: a page of another site that resolves its name to the
  // loopback address (DNS rebinding) sends its own Host.
  if (request.HeaderCount("host") != 1 || AsciiLower(request.Header("host")) != host) {
    // The Host value is lowered before an exact comparison, so a missing port or another name for
    // the address gets 400.
    route.Status = 400;
    route.KeepAlive = false;
    return route;
  }
  // Query and fragment are cut before matching: "/t/a%20b.htm?x=1" keeps "/t/a%20b.htm".
  std::string path = request.Target.substr(0, request.Target.find_first_of("?#"));
  // The trailing slash keeps "/tokenX/..." from matching token "token"; a bare "/token/" leaves an
  // empty name, which IsRelativeFilePath refuses.
  const std::string prefix = "/" + token + "/";
  std::string name;
  // The step check runs on the decoded name, so steps written with percent escapes are judged
  // after decoding.
  if (token.empty() || path.compare(0, prefix.size(), prefix) != 0 ||
      !PercentDecode(path.substr(prefix.size()), name) || !IsRelativeFilePath(name)) {
    route.Status = 404;
    return route;
  }
  route.Status = 200;
  route.FileName = name;
  return route;
}

// The extension is lowered before matching, so "PAGE.HTM" gets text/html; an unlisted or empty
// extension gets the octet-stream fallback.
const char* ContentTypeOf(const std::string& fileName) {
  const std::string ext = AsciiLower(ExtractFileExt(fileName));
  for (const auto& t : kContentTypes)
    if (ext == t.Extension) return t.Type;
  return "application/octet-stream";
}

// A status outside kReasons still gets a phrase, so a status line never lacks one.
const char* ReasonOf(int status) {
  for (const auto& r : kReasons)
    if (r.Status == status) return r.Text;
  return "Error";
}
