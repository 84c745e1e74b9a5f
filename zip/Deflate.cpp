// Deflate encoder: LZ77 over a 64 KiB sliding buffer with hash chains and lazy matching, then
// Huffman coding of each block with whichever of stored, fixed or dynamic codes is smallest.
#include "zip/Deflate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/LittleEndian.h"
#include "base/Notify.h"
#include "zip/Crc32.h"
#include "zip/DeflateFormat.h"
#include "zip/ZipFormat.h"

namespace {

// ---- Constants of the format and of this encoder ------------------------------------------

constexpr unsigned WSIZE = rfc1951::kWindowSize;  // the match window; the buffer holds two of them
constexpr unsigned WMASK = WSIZE - 1;
constexpr unsigned HASH_BITS = 15;
constexpr unsigned HASH_SIZE = 1u << HASH_BITS;
constexpr unsigned HASH_MASK = HASH_SIZE - 1;
// Three shifts of 5 push a byte out of the 15 hash bits, so the hash depends on exactly the
// three bytes of a minimal match.
constexpr unsigned H_SHIFT = 5;
constexpr int MIN_MATCH = rfc1951::kMinMatch;
constexpr int MAX_MATCH = rfc1951::kMaxMatch;
// Enough lookahead for a full match plus the hash bytes of the string after it.
constexpr unsigned MIN_LOOKAHEAD = MAX_MATCH + MIN_MATCH + 1;  // 262
// Matches reach no farther back than this, so that a match never needs bytes that the next
// slide could have removed.
constexpr unsigned MAX_DIST = WSIZE - MIN_LOOKAHEAD;  // 32506
// A 3-byte match this far away costs more bits than three literals, so the lazy loop drops it.
constexpr unsigned TOO_FAR = 4096;
constexpr unsigned NIL = 0;  // empty hash chain: position 0 is never a match candidate

constexpr unsigned LIT_BUFSIZE = 0x8000;   // symbols buffered per block
constexpr unsigned DIST_BUFSIZE = 0x8000;  // distances buffered per block
constexpr unsigned OUTBUF_SIZE = 1024;     // encoded bytes collected before WriteBuffer
// The buffer is read a little past its end by the 8-byte comparison and the hash of the last
// strings; the slack stays zero so those reads are defined and the output deterministic.
constexpr unsigned WINDOW_SLACK = 512;

// The format's numbers under the classic encoder's names.
constexpr int MAX_BITS = rfc1951::kMaxCodeBits;
constexpr int MAX_BL_BITS = rfc1951::kMaxCodeLenBits;
constexpr int LENGTH_CODES = rfc1951::kLengthCodes;
constexpr int LITERALS = rfc1951::kLiterals;
constexpr int END_BLOCK = rfc1951::kEndOfBlock;
constexpr int L_CODES = rfc1951::kLitLenCodes;
constexpr int D_CODES = rfc1951::kDistCodes;
constexpr int BL_CODES = rfc1951::kCodeLenCodes;
constexpr int HEAP_SIZE = 2 * L_CODES + 1;  // leaves and internal nodes of the largest tree
constexpr int REP_3_6 = rfc1951::kRepeatPrevious;
constexpr int REPZ_3_10 = rfc1951::kRepeatZero;
constexpr int REPZ_11_138 = rfc1951::kRepeatZeroLong;
constexpr int STORED_BLOCK = rfc1951::kStoredBlock, STATIC_TREES = rfc1951::kFixedBlock,
              DYN_TREES = rfc1951::kDynamicBlock;
constexpr const auto& extra_lbits = rfc1951::kLengthExtra;
constexpr const auto& extra_dbits = rfc1951::kDistExtra;
constexpr const auto& extra_blbits = rfc1951::kCodeLenExtra;
constexpr const auto& bl_order = rfc1951::kCodeLenOrder;

// Parameters of one level. In the fast loop max_lazy is the longest match whose strings still
// go into the hash chains (longer ones are skipped to save time).
struct Config {
  uint16_t good_length;  // a previous match this long quarters the chain search
  uint16_t max_lazy;     // do not look for a better match after one this long
  uint16_t nice_length;  // stop the search at a match this long
  uint16_t max_chain;    // candidates examined per search
  bool lazy;             // lazy loop (levels 4-9) or fast loop (0-3)
};
constexpr Config configuration_table[10] = {
    {0, 0, 0, 0, false},          // 0: the fast loop at its weakest, not a store level
    {4, 4, 8, 4, false},          // 1
    {4, 5, 16, 8, false},         // 2
    {4, 6, 32, 32, false},        // 3
    {4, 4, 16, 16, true},         // 4
    {8, 16, 32, 32, true},        // 5
    {8, 16, 128, 128, true},      // 6
    {8, 32, 128, 256, true},      // 7
    {32, 128, 258, 1024, true},   // 8
    {32, 258, 258, 4096, true}};  // 9

// One node of a Huffman tree. Leaves are the symbols; internal nodes follow them.
struct CtData {
  uint16_t Code;  // bit-reversed code, ready for send_bits
  uint16_t Len;   // code length in bits
  uint32_t Freq;
  uint16_t Dad;   // parent, while the tree is built
};

unsigned bi_reverse(unsigned code, int len) {
  unsigned res = 0;
  do {
    res |= code & 1;
    code >>= 1;
    res <<= 1;
  } while (--len > 0);
  return res >> 1;
}

// Canonical codes (RFC 1951 3.2.2) from the lengths of symbols 0..max_code, given how many
// codes have each length. Stored reversed because Deflate sends Huffman codes most
// significant bit first into an LSB-first bit stream.
void gen_codes(CtData* tree, int max_code, const uint16_t* bl_count) {
  uint16_t next_code[MAX_BITS + 1];
  unsigned code = 0;
  for (int bits = 1; bits <= MAX_BITS; bits++) {
    code = (code + bl_count[bits - 1]) << 1;
    next_code[bits] = uint16_t(code);
  }
  for (int n = 0; n <= max_code; n++) {
    int len = tree[n].Len;
    if (len == 0) continue;
    tree[n].Code = uint16_t(bi_reverse(next_code[len]++, len));
  }
}

// Maps and fixed trees shared by every compression; built once, never changed.
struct SharedTables {
  uint8_t length_code[MAX_MATCH - MIN_MATCH + 1];  // match length - 3 -> length code 0..28
  uint8_t dist_code[512];  // distance - 1: [0..255] direct, [256..511] by (distance - 1) >> 7
  uint16_t base_length[LENGTH_CODES];
  uint16_t base_dist[D_CODES];
  CtData static_ltree[L_CODES + 2];
  CtData static_dtree[D_CODES];

  SharedTables() {
    std::memset(this, 0, sizeof *this);
    int length = 0;
    int code;
    for (code = 0; code < LENGTH_CODES - 1; code++) {
      base_length[code] = uint16_t(length);
      for (int n = 0; n < (1 << extra_lbits[code]); n++) length_code[length++] = uint8_t(code);
    }
    // Length 258 fits code 27 with extra bits 31, but has the dedicated code 28.
    length_code[length - 1] = uint8_t(code);
    base_length[LENGTH_CODES - 1] = MAX_MATCH - MIN_MATCH;
    int dist = 0;
    for (code = 0; code < 16; code++) {
      base_dist[code] = uint16_t(dist);
      for (int n = 0; n < (1 << extra_dbits[code]); n++) dist_code[dist++] = uint8_t(code);
    }
    // From code 16 on, every code spans a multiple of 128 distances.
    dist >>= 7;
    for (; code < D_CODES; code++) {
      base_dist[code] = uint16_t(dist << 7);
      for (int n = 0; n < (1 << (extra_dbits[code] - 7)); n++) dist_code[256 + dist++] = uint8_t(code);
    }
    uint16_t bl_count[MAX_BITS + 1] = {};
    int n = 0;
    for (; n <= 143; n++) static_ltree[n].Len = 8, bl_count[8]++;
    for (; n <= 255; n++) static_ltree[n].Len = 9, bl_count[9]++;
    for (; n <= 279; n++) static_ltree[n].Len = 7, bl_count[7]++;
    for (; n <= 287; n++) static_ltree[n].Len = 8, bl_count[8]++;
    gen_codes(static_ltree, L_CODES + 1, bl_count);
    for (n = 0; n < D_CODES; n++) {
      static_dtree[n].Len = 5;
      static_dtree[n].Code = uint16_t(bi_reverse(unsigned(n), 5));
    }
  }
};

const SharedTables& Tables() {
  static const SharedTables tables;
  return tables;
}

inline uint16_t load16(const uint8_t* p) { return GetU16(p); }
inline uint32_t load32(const uint8_t* p) { return GetU32(p); }
inline uint64_t load64(const uint8_t* p) { return GetU64(p); }

// Number of equal leading bytes of two 8-byte words loaded little-endian, given that they
// differ: the first byte in memory is the lowest in the word.
inline int equal_prefix(uint64_t a, uint64_t b) { return __builtin_ctzll(a ^ b) >> 3; }

struct TreeDesc {
  CtData* dyn_tree;
  const CtData* static_tree;  // for the fixed-code estimate; null for the code-length tree
  const uint8_t* extra_bits;
  int extra_base;  // first symbol with extra bits
  int elems;
  int max_length;
  int max_code;    // largest symbol with a non-zero frequency, set by build_tree
};

// ---- The working state of one compression -------------------------------------------------

class Encoder {
public:
  Encoder(const SharedTables& tables, int packLevel, TDeflateIO& output, TNotifier& notices)
      : T(tables), io(output), notifier(notices), level(packLevel),
        cfg(configuration_table[packLevel]) {
    std::memset(window, 0, sizeof window);
    std::memset(head, 0, sizeof head);
    std::memset(links, 0, sizeof links);
    l_desc = {dyn_ltree, T.static_ltree, extra_lbits, LITERALS + 1, L_CODES, MAX_BITS, 0};
    d_desc = {dyn_dtree, T.static_dtree, extra_dbits, 0, D_CODES, MAX_BITS, 0};
    bl_desc = {bl_tree, nullptr, extra_blbits, 0, BL_CODES, MAX_BL_BITS, 0};
  }
  // The source's bytes do not outlive the compression.
  ~Encoder() { std::memset(window, 0, sizeof window); }

  TDeflateResult Run();
  std::vector<int> code_lengths(const std::vector<uint32_t>& freq, int max_length);

private:
  // LZ77
  void lm_init();
  void fill_window();
  long read_buf(uint8_t* buf, unsigned size);
  unsigned insert_string(unsigned s);
  int longest_match(unsigned cur_match);
  void check_match(unsigned start, unsigned match, int length);
  void deflate_fast();
  void deflate_lazy();
  void flush_block(bool eof);
  // Huffman
  void ct_init();
  void init_block();
  bool ct_tally(unsigned dist, unsigned lc);
  void set_file_type();
  void pqdownheap(const CtData* tree, int k);
  void gen_bitlen(const TreeDesc& desc);
  void build_tree(TreeDesc& desc);
  void scan_tree(const CtData* tree, int max_code);
  void send_tree(const CtData* tree, int max_code);
  int build_bl_tree();
  void send_all_trees(int lcodes, int dcodes, int blcodes);
  void compress_block(const CtData* ltree, const CtData* dtree);
  // Bit output
  void send_bits(unsigned value, int length);
  void send_code(unsigned c, const CtData* tree) { send_bits(tree[c].Code, tree[c].Len); }
  void send_bl_code(unsigned c, const char* guardText);
  void bi_windup();
  void flush_outbuf();
  void copy_block(const uint8_t* buf, unsigned len, bool header);
  void write_out(uint8_t* buf, size_t len);
  [[noreturn]] void guard_failed(const char* text);

  const SharedTables& T;
  TDeflateIO& io;
  TNotifier& notifier;
  const int level;
  const Config cfg;

  // Sliding buffer and hash chains. head[h] is the latest position with hash h,
  // links[p & WMASK].one the previous position with the same hash as p; positions are
  // offsets into window. two and four are shortcuts along the same chain, set as p is linked
  // in: two links on from p and four. The chain walk then waits for one load per four
  // candidates instead of one per candidate, and the three links of a position share one
  // cache line.
  uint8_t window[2 * WSIZE + WINDOW_SLACK];
  uint16_t head[HASH_SIZE];
  struct Links {
    uint16_t one, two, four, unused;
  };
  alignas(8) Links links[WSIZE];
  unsigned ins_h = 0;
  unsigned strstart = 0;    // current position
  unsigned lookahead = 0;   // valid bytes from strstart on
  long block_start = 0;     // start of the current block; negative once slid out of window
  unsigned match_start = 0;
  unsigned match_length = MIN_MATCH - 1;
  unsigned prev_length = MIN_MATCH - 1;
  unsigned prev_match = 0;
  bool match_available = false;
  bool eofile = false;

  // Symbols of the current block: literal or length-3 bytes, distances - 1, and one flag bit
  // per symbol (1 = length/distance pair).
  uint8_t l_buf[LIT_BUFSIZE];
  uint16_t d_buf[DIST_BUFSIZE];
  uint8_t flag_buf[LIT_BUFSIZE / 8];
  unsigned last_lit = 0, last_dist = 0, last_flags = 0;
  uint8_t flags = 0, flag_bit = 1;

  CtData dyn_ltree[HEAP_SIZE];
  CtData dyn_dtree[2 * D_CODES + 1];
  CtData bl_tree[2 * BL_CODES + 1];
  TreeDesc l_desc, d_desc, bl_desc;
  uint16_t bl_count[MAX_BITS + 1];
  int heap[2 * L_CODES + 1];
  int heap_len = 0, heap_max = 0;
  uint16_t depth[2 * L_CODES + 1];
  uint64_t opt_len = 0;     // bits of the block with the dynamic trees
  uint64_t static_len = 0;  // bits of the block with the fixed trees
  bool emitted = false;     // a block has been written

  // Bits go in at the low end of bi_buf; whole 32-bit groups move to outbuf. The byte stream
  // is the same as with a 16-bit buffer, with fewer stores.
  uint64_t bi_buf = 0;
  int bi_valid = 0;
  uint8_t outbuf[OUTBUF_SIZE];
  unsigned outcnt = 0;
  // Stored data goes out through this copy, so that encryption in place by the writer never
  // touches the window that later matches refer to.
  uint8_t scratch[2 * WSIZE];

  TDeflateResult result;
  uint32_t crc = 0xFFFFFFFFu;
  bool file_type_known = false;
};

[[noreturn]] void Encoder::guard_failed(const char* text) {
  std::string message = text + io.SourcePath();
  notifier.ShowMessage(message);
  // Going on would write a damaged or truncated entry while reporting success.
  throw EDeflateError(message);
}

void Encoder::write_out(uint8_t* buf, size_t len) {
  io.WriteBuffer(buf, len);
  result.CompressedSize += len;
}

void Encoder::flush_outbuf() {
  if (outcnt == 0) return;
  unsigned n = outcnt;
  outcnt = 0;
  write_out(outbuf, n);
}

inline void Encoder::send_bits(unsigned value, int length) {
  // Up to 32 bits at a time: bi_valid stays below 32 between calls.
  bi_buf |= uint64_t(value) << bi_valid;
  bi_valid += length;
  if (bi_valid >= 32) {
    if (outcnt > OUTBUF_SIZE - 4) flush_outbuf();
    uint32_t w = uint32_t(bi_buf);
    outbuf[outcnt] = uint8_t(w);
    outbuf[outcnt + 1] = uint8_t(w >> 8);
    outbuf[outcnt + 2] = uint8_t(w >> 16);
    outbuf[outcnt + 3] = uint8_t(w >> 24);
    outcnt += 4;
    bi_buf >>= 32;
    bi_valid -= 32;
  }
}

// Pads the last byte with zero bits and hands everything collected to WriteBuffer.
void Encoder::bi_windup() {
  while (bi_valid > 0) {
    if (outcnt == OUTBUF_SIZE) flush_outbuf();
    outbuf[outcnt++] = uint8_t(bi_buf);
    bi_buf >>= 8;
    bi_valid -= 8;
  }
  bi_buf = 0;
  bi_valid = 0;
  flush_outbuf();
}

// Stored data: byte-aligned, optionally behind LEN and NLEN, then the bytes in one piece.
void Encoder::copy_block(const uint8_t* buf, unsigned len, bool header) {
  bi_windup();
  if (header) {
    outbuf[0] = uint8_t(len);
    outbuf[1] = uint8_t(len >> 8);
    outbuf[2] = uint8_t(~len);
    outbuf[3] = uint8_t(~len >> 8);
    outcnt = 4;
    flush_outbuf();
  }
  if (len == 0) return;
  std::memcpy(scratch, buf, len);
  write_out(scratch, len);
}

// ---- Huffman trees ------------------------------------------------------------------------

void Encoder::init_block() {
  for (int n = 0; n < L_CODES; n++) dyn_ltree[n].Freq = 0;
  for (int n = 0; n < D_CODES; n++) dyn_dtree[n].Freq = 0;
  for (int n = 0; n < BL_CODES; n++) bl_tree[n].Freq = 0;
  dyn_ltree[END_BLOCK].Freq = 1;
  opt_len = static_len = 0;
  last_lit = last_dist = last_flags = 0;
  flags = 0;
  flag_bit = 1;
}

void Encoder::ct_init() {
  bi_buf = 0;
  bi_valid = 0;
  emitted = false;
  init_block();
}

// Records one symbol (dist 0: the literal lc; otherwise a match of length lc + 3 at distance
// dist) and says whether the block should be closed now.
inline bool Encoder::ct_tally(unsigned dist, unsigned lc) {
  l_buf[last_lit++] = uint8_t(lc);
  if (dist == 0) {
    dyn_ltree[lc].Freq++;
  } else {
    dist--;
    dyn_ltree[T.length_code[lc] + LITERALS + 1].Freq++;
    dyn_dtree[dist < 256 ? T.dist_code[dist] : T.dist_code[256 + (dist >> 7)]].Freq++;
    d_buf[last_dist++] = uint16_t(dist);
    flags |= flag_bit;
  }
  flag_bit = uint8_t(flag_bit << 1);
  if ((last_lit & 7) == 0) {
    flag_buf[last_flags++] = flags;
    flags = 0;
    flag_bit = 1;
  }
  // Every 4096 symbols, close the block early when it already codes to less than half its
  // input with few matches: the statistics are likely to change, and a fresh tree pays.
  if (level > 2 && (last_lit & 0xFFF) == 0) {
    uint64_t out_length = uint64_t(last_lit) * 8;
    uint64_t in_length = uint64_t(long(strstart) - block_start);
    for (int dcode = 0; dcode < D_CODES; dcode++)
      out_length += uint64_t(dyn_dtree[dcode].Freq) * (5 + extra_dbits[dcode]);
    out_length >>= 3;
    if (last_dist < last_lit / 2 && out_length < in_length / 2) return true;
  }
  return last_lit == LIT_BUFSIZE - 1 || last_dist == DIST_BUFSIZE;
}

// Text when printable bytes outnumber control and high bytes four to one, judged on the
// literals of the first block.
void Encoder::set_file_type() {
  uint64_t ascii_freq = 0, bin_freq = 0;
  int n = 0;
  while (n < 7) bin_freq += dyn_ltree[n++].Freq;
  while (n < 128) ascii_freq += dyn_ltree[n++].Freq;
  while (n < LITERALS) bin_freq += dyn_ltree[n++].Freq;
  result.InternalAttributes = bin_freq > (ascii_freq >> 2) ? 0 : 1;
}

// Heap order: smaller frequency first; on a tie the shallower subtree, which keeps the tree
// flat and the longest code short.
inline bool smaller(const CtData* tree, int n, int m, const uint16_t* depth) {
  return tree[n].Freq < tree[m].Freq || (tree[n].Freq == tree[m].Freq && depth[n] <= depth[m]);
}

void Encoder::pqdownheap(const CtData* tree, int k) {
  int v = heap[k];
  int j = k << 1;
  while (j <= heap_len) {
    if (j < heap_len && smaller(tree, heap[j + 1], heap[j], depth)) j++;
    if (smaller(tree, v, heap[j], depth)) break;
    heap[k] = heap[j];
    k = j;
    j <<= 1;
  }
  heap[k] = v;
}

// Code lengths from the tree's shape, cut to max_length. heap[heap_max..] lists the nodes from
// the root down, so a parent's length is known before its children's.
void Encoder::gen_bitlen(const TreeDesc& desc) {
  CtData* tree = desc.dyn_tree;
  const CtData* stree = desc.static_tree;
  const int max_code = desc.max_code;
  const int max_length = desc.max_length;
  int overflow = 0;  // nodes that lie deeper than max_length
  for (int bits = 0; bits <= MAX_BITS; bits++) bl_count[bits] = 0;
  tree[heap[heap_max]].Len = 0;  // the root
  int h;
  for (h = heap_max + 1; h < HEAP_SIZE; h++) {
    int n = heap[h];
    int bits = tree[tree[n].Dad].Len + 1;
    if (bits > max_length) bits = max_length, overflow++;
    tree[n].Len = uint16_t(bits);
    if (n > max_code) continue;  // internal node
    bl_count[bits]++;
    int xbits = n >= desc.extra_base ? desc.extra_bits[n - desc.extra_base] : 0;
    uint64_t f = tree[n].Freq;
    opt_len += f * uint64_t(bits + xbits);
    if (stree) static_len += f * uint64_t(stree[n].Len + xbits);
  }
  if (overflow == 0) return;

  // Cutting k leaves below a node at max_length to max_length over-fills the code space by
  // k - 1 slots of that length, and 2(k - 1) nodes were counted: each round below frees one
  // slot by moving a leaf from the deepest non-full length down and hanging a cut leaf beside it.
  do {
    int bits = max_length - 1;
    while (bl_count[bits] == 0) bits--;
    bl_count[bits]--;
    bl_count[bits + 1] += 2;
    bl_count[max_length]--;
    overflow -= 2;
  } while (overflow > 0);

  // Hand the lengths out again, longest to the least frequent leaves (heap order).
  h = HEAP_SIZE;
  for (int bits = max_length; bits != 0; bits--) {
    int n = bl_count[bits];
    while (n != 0) {
      int m = heap[--h];
      if (m > max_code) continue;
      if (tree[m].Len != bits) {
        opt_len += (int64_t(bits) - tree[m].Len) * int64_t(tree[m].Freq);
        tree[m].Len = uint16_t(bits);
      }
      n--;
    }
  }
}

void Encoder::build_tree(TreeDesc& desc) {
  CtData* tree = desc.dyn_tree;
  const CtData* stree = desc.static_tree;
  const int elems = desc.elems;
  int max_code = -1;
  heap_len = 0;
  heap_max = HEAP_SIZE;
  for (int n = 0; n < elems; n++) {
    if (tree[n].Freq != 0) {
      heap[++heap_len] = max_code = n;
      depth[n] = 0;
    } else {
      tree[n].Len = 0;
    }
  }
  // Inflaters want at least two codes; the forced ones are never sent, so their bits are
  // taken back from the estimates.
  while (heap_len < 2) {
    int node = heap[++heap_len] = (max_code < 2 ? ++max_code : 0);
    tree[node].Freq = 1;
    depth[node] = 0;
    opt_len--;
    if (stree) static_len -= stree[node].Len;
  }
  desc.max_code = max_code;

  for (int n = heap_len / 2; n >= 1; n--) pqdownheap(tree, n);

  // Join the two rarest nodes until one is left; removed nodes go to the top of heap[] in
  // order, which gen_bitlen walks.
  int node = elems;
  do {
    int n = heap[1];
    heap[1] = heap[heap_len--];
    pqdownheap(tree, 1);
    int m = heap[1];
    heap[--heap_max] = n;
    heap[--heap_max] = m;
    tree[node].Freq = tree[n].Freq + tree[m].Freq;
    depth[node] = uint16_t(std::max(depth[n], depth[m]) + 1);
    tree[n].Dad = tree[m].Dad = uint16_t(node);
    heap[1] = node++;
    pqdownheap(tree, 1);
  } while (heap_len >= 2);
  heap[--heap_max] = heap[1];

  gen_bitlen(desc);
  gen_codes(tree, max_code, bl_count);
}

// Runs of code lengths, the unit that both scan_tree (counting) and send_tree (sending) see.
// The walk stops a run at its maximum or where the next length differs; the length after the
// last is a sentinel that differs from every real one.
constexpr unsigned kSentinel = 0xFFFF;
inline unsigned len_at(const CtData* tree, int n, int max_code) {
  return n <= max_code ? tree[n].Len : kSentinel;
}

void Encoder::scan_tree(const CtData* tree, int max_code) {
  int prevlen = -1;
  unsigned nextlen = len_at(tree, 0, max_code);
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  for (int n = 0; n <= max_code; n++) {
    unsigned curlen = nextlen;
    nextlen = len_at(tree, n + 1, max_code);
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      bl_tree[curlen].Freq += unsigned(count);
    } else if (curlen != 0) {
      if (int(curlen) != prevlen) bl_tree[curlen].Freq++;
      bl_tree[REP_3_6].Freq++;
    } else if (count <= 10) {
      bl_tree[REPZ_3_10].Freq++;
    } else {
      bl_tree[REPZ_11_138].Freq++;
    }
    count = 0;
    prevlen = int(curlen);
    if (nextlen == 0) max_count = 138, min_count = 3;
    else if (curlen == nextlen) max_count = 6, min_count = 3;
    else max_count = 7, min_count = 4;
  }
}

// One code of the code-length alphabet. A code with no length (or an impossible one) would
// leave the stream undecodable; the guard says so and abandons the entry.
inline void Encoder::send_bl_code(unsigned c, const char* guardText) {
  if (bl_tree[c].Len == 0 || bl_tree[c].Len > MAX_BITS) guard_failed(guardText);
  send_code(c, bl_tree);
}

void Encoder::send_tree(const CtData* tree, int max_code) {
  static const char* const kLengthGuard = "Length out of range! - ";
  static const char* const kRepeatGuard = "Length out of range! -";
  int prevlen = -1;
  unsigned nextlen = len_at(tree, 0, max_code);
  int count = 0;
  int max_count = 7, min_count = 4;
  if (nextlen == 0) max_count = 138, min_count = 3;
  for (int n = 0; n <= max_code; n++) {
    unsigned curlen = nextlen;
    nextlen = len_at(tree, n + 1, max_code);
    if (++count < max_count && curlen == nextlen) continue;
    if (count < min_count) {
      do send_bl_code(curlen, kLengthGuard);
      while (--count != 0);
    } else if (curlen != 0) {
      if (int(curlen) != prevlen) {
        send_bl_code(curlen, kLengthGuard);
        count--;
      }
      send_bl_code(REP_3_6, kRepeatGuard);
      send_bits(unsigned(count - 3), 2);
    } else if (count <= 10) {
      send_bl_code(REPZ_3_10, kLengthGuard);
      send_bits(unsigned(count - 3), 3);
    } else {
      send_bl_code(REPZ_11_138, kLengthGuard);
      send_bits(unsigned(count - 11), 7);
    }
    count = 0;
    prevlen = int(curlen);
    if (nextlen == 0) max_count = 138, min_count = 3;
    else if (curlen == nextlen) max_count = 6, min_count = 3;
    else max_count = 7, min_count = 4;
  }
}

// Builds the code-length tree over both trees' runs; returns the index in bl_order of the
// last code-length code to send (at least 3, since the header carries at least 4).
int Encoder::build_bl_tree() {
  scan_tree(dyn_ltree, l_desc.max_code);
  scan_tree(dyn_dtree, d_desc.max_code);
  build_tree(bl_desc);
  int max_blindex;
  for (max_blindex = BL_CODES - 1; max_blindex >= 3; max_blindex--)
    if (bl_tree[bl_order[max_blindex]].Len != 0) break;
  // 3 bits per code-length length, 5 + 5 + 4 for HLIT, HDIST and HCLEN.
  opt_len += 3 * uint64_t(max_blindex + 1) + 5 + 5 + 4;
  return max_blindex;
}

void Encoder::send_all_trees(int lcodes, int dcodes, int blcodes) {
  send_bits(unsigned(lcodes - 257), 5);
  send_bits(unsigned(dcodes - 1), 5);
  send_bits(unsigned(blcodes - 4), 4);
  for (int rank = 0; rank < blcodes; rank++) send_bits(bl_tree[bl_order[rank]].Len, 3);
  send_tree(dyn_ltree, lcodes - 1);
  send_tree(dyn_dtree, dcodes - 1);
}

// The buffered symbols with the given trees; a code and its extra bits go out together.
void Encoder::compress_block(const CtData* ltree, const CtData* dtree) {
  unsigned lx = 0, dx = 0, fx = 0;
  unsigned flag = 0;
  if (last_lit != 0) {
    do {
      if ((lx & 7) == 0) flag = flag_buf[fx++];
      unsigned lc = l_buf[lx++];
      if ((flag & 1) == 0) {
        send_code(lc, ltree);
      } else {
        unsigned code = T.length_code[lc];
        const CtData& lcode = ltree[code + LITERALS + 1];
        int extra = extra_lbits[code];
        send_bits(lcode.Code | ((lc - T.base_length[code]) << lcode.Len), lcode.Len + extra);
        unsigned dist = d_buf[dx++];
        code = dist < 256 ? T.dist_code[dist] : T.dist_code[256 + (dist >> 7)];
        const CtData& dcode = dtree[code];
        extra = extra_dbits[code];
        send_bits(dcode.Code | ((dist - T.base_dist[code]) << dcode.Len), dcode.Len + extra);
      }
      flag >>= 1;
    } while (lx < last_lit);
  }
  send_code(END_BLOCK, ltree);
}

// Closes the current block (window bytes block_start..strstart) with the cheapest encoding.
void Encoder::flush_block(bool eof) {
  const uint8_t* buf = block_start >= 0 ? window + block_start : nullptr;
  const uint64_t stored_len = uint64_t(long(strstart) - block_start);

  flag_buf[last_flags] = flags;  // the last, partly filled flag byte
  if (!file_type_known) {
    set_file_type();
    file_type_known = true;
  }
  build_tree(l_desc);
  build_tree(d_desc);
  int max_blindex = build_bl_tree();

  // Block sizes in bytes with the 3-bit header, rounded up.
  uint64_t opt_lenb = (opt_len + 3 + 7) >> 3;
  uint64_t static_lenb = (static_len + 3 + 7) >> 3;
  if (static_lenb <= opt_lenb) opt_lenb = static_lenb;

  if (stored_len <= opt_lenb && eof && !emitted && buf != nullptr) {
    // The whole file is this one block and coding does not shrink it: store it as it is,
    // without any block header, as method 0.
    copy_block(buf, unsigned(stored_len), false);
    result.Method = TDeflateResult::kMethodStored;
  } else if (stored_len + 4 <= opt_lenb && buf != nullptr && stored_len <= 0xFFFF) {
    // 4 bytes for LEN and NLEN; the header's 3 bits are covered by the rounding above.
    send_bits(unsigned((STORED_BLOCK << 1) + eof), 3);
    copy_block(buf, unsigned(stored_len), true);
  } else if (static_lenb == opt_lenb) {
    send_bits(unsigned((STATIC_TREES << 1) + eof), 3);
    compress_block(T.static_ltree, T.static_dtree);
  } else {
    send_bits(unsigned((DYN_TREES << 1) + eof), 3);
    send_all_trees(l_desc.max_code + 1, d_desc.max_code + 1, max_blindex + 1);
    compress_block(dyn_ltree, dyn_dtree);
  }
  emitted = true;
  init_block();
  if (eof) bi_windup();
}

// ---- LZ77 ---------------------------------------------------------------------------------

// Moves chain positions down with the window; links into the discarded half become empty.
// Written as a plain select so that it compiles to a vector saturating subtract.
template <size_t N>
void rebase(uint16_t (&links)[N]) {
  for (size_t n = 0; n < N; n++) {
    unsigned m = links[n];
    links[n] = uint16_t(m >= WSIZE ? m - WSIZE : NIL);
  }
}

long Encoder::read_buf(uint8_t* buf, unsigned size) {
  long n = io.ReadSource(buf, size);
  if (n <= 0) return 0;
  if (uint64_t(n) > size) throw EDeflateError("ReadSource returned more bytes than asked");
  crc = UpdateCRC32(crc, buf, size_t(n));
  result.UncompressedSize += uint64_t(n);
  return n;
}

// Tops the lookahead up to MIN_LOOKAHEAD (or the end of input), sliding the upper window down
// first when the position has reached the point where the next match could need bytes past
// the buffer's end.
void Encoder::fill_window() {
  do {
    unsigned more = 2 * WSIZE - lookahead - strstart;
    if (strstart >= WSIZE + MAX_DIST) {
      std::memcpy(window, window + WSIZE, WSIZE);
      match_start -= WSIZE;
      strstart -= WSIZE;
      block_start -= long(WSIZE);
      rebase(head);
      rebase(reinterpret_cast<uint16_t(&)[4 * WSIZE]>(links));
      more += WSIZE;
    }
    if (eofile) return;
    if (strstart + lookahead > 2 * WSIZE - 1) guard_failed("out of range for window! - ");
    long n = read_buf(window + strstart + lookahead, more);
    if (n == 0) eofile = true;
    else lookahead += unsigned(n);
  } while (lookahead < MIN_LOOKAHEAD && !eofile);
}

void Encoder::lm_init() {
  std::memset(head, 0, sizeof head);
  strstart = 0;
  block_start = 0;
  long n = read_buf(window, WSIZE);
  if (n == 0) {
    eofile = true;
    lookahead = 0;
    return;
  }
  lookahead = unsigned(n);
  while (lookahead < MIN_LOOKAHEAD && !eofile) fill_window();
  ins_h = 0;
  for (int j = 0; j < MIN_MATCH - 1; j++) ins_h = ((ins_h << H_SHIFT) ^ window[j]) & HASH_MASK;
}

// Links position s into its hash chain and returns the previous head of that chain.
inline unsigned Encoder::insert_string(unsigned s) {
  ins_h = ((ins_h << H_SHIFT) ^ window[s + MIN_MATCH - 1]) & HASH_MASK;
  unsigned h = head[ins_h];
  // The entries of h and h2 still hold their own links whenever the walk can reach those
  // positions: an entry is only reused by the position 32 KiB later, beyond MAX_DIST.
  unsigned h2 = links[h & WMASK].one;
  Links& at = links[s & WMASK];
  at.four = links[h2 & WMASK].two;
  at.two = uint16_t(h2);
  at.one = uint16_t(h);
  head[ins_h] = uint16_t(s);
  return h;
}

// Walks the chain from cur_match for a match longer than prev_length at strstart. Returns the
// best length (possibly prev_length, possibly past the lookahead; the caller caps it) and
// leaves its position in match_start.
int Encoder::longest_match(unsigned cur_match) {
  int chain_length = cfg.max_chain;
  const uint8_t* scan = window + strstart;
  int best_len = int(prev_length);
  const int nice_match = cfg.nice_length;
  const unsigned limit = strstart > MAX_DIST ? strstart - MAX_DIST : NIL;
  // The window holds leftovers after the end of the input: a match is measured up to the
  // end only, or those bytes would decide between candidates of the same true length.
  const int max_len = int(std::min<unsigned>(MAX_MATCH, lookahead));
  // A good previous match makes a better one unlikely: search a quarter as long.
  if (prev_length >= cfg.good_length) chain_length >>= 2;

  // A candidate can only beat best_len if it agrees on every byte up to best_len: the four
  // bytes ending there and the first four (three while best_len is 2) reject most candidates
  // with two loads.
  unsigned end_at = 0;
  uint32_t end_mask = 0, scan_end = 0;
  const auto aim = [&] {
    end_at = best_len >= 3 ? unsigned(best_len - 3) : 0;
    end_mask = best_len >= 3 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    scan_end = load32(scan + end_at) & end_mask;
  };
  aim();
  const uint32_t start_mask = end_mask;  // best_len only grows: checking more is never wrong
  const uint32_t scan_start = load32(scan) & start_mask;
  // Looks at one candidate; true when the search is over.
  auto found = [&](unsigned candidate) {
    const uint8_t* match = window + candidate;
    if ((load32(match + end_at) & end_mask) != scan_end || (load32(match) & start_mask) != scan_start)
      return false;
    // The first two bytes agree; compare the rest eight bytes at a time. The buffer's slack
    // keeps the reads inside it; what they see past max_len is cut off.
    int len = 2;
    for (;;) {
      uint64_t a = load64(scan + len), b = load64(match + len);
      if (a != b) {
        len += equal_prefix(a, b);
        break;
      }
      len += 8;
      if (len >= max_len) break;
    }
    if (len > max_len) len = max_len;
    if (len <= best_len) return false;
    match_start = candidate;
    best_len = len;
    // Nothing later can be longer than max_len.
    if (len >= nice_match || len >= max_len) return true;
    aim();
    return false;
  };
  // The chain from cur_match, newest first, while within reach and chain_length lasts: four
  // candidates per round.
  for (;;) {
    const unsigned at = cur_match & WMASK;
    const unsigned c1 = links[at].one, c2 = links[at].two, c4 = links[at].four;
    if (found(cur_match) || c1 <= limit || --chain_length <= 0) break;
    const unsigned c3 = links[c1 & WMASK].two;
    if (found(c1) || c2 <= limit || --chain_length <= 0) break;
    if (found(c2) || c3 <= limit || --chain_length <= 0) break;
    if (found(c3) || c4 <= limit || --chain_length <= 0) break;
    cur_match = c4;
  }
  return best_len;
}

void Encoder::check_match(unsigned start, unsigned match, int length) {
  if (std::memcmp(window + match, window + start, size_t(length)) != 0)
    throw EInvalidMatch(Format("Start: %d, Match: %d, Length: %d",
                               {IntToStr(start), IntToStr(match), IntToStr(length)}));
}

// Levels 0-3: take every match at once; insert the strings inside short matches only.
void Encoder::deflate_fast() {
  prev_length = MIN_MATCH - 1;
  match_length = 0;
  while (lookahead != 0) {
    unsigned hash_head = insert_string(strstart);
    match_length = 0;
    if (hash_head != NIL && strstart - hash_head <= MAX_DIST) {
      match_length = unsigned(longest_match(hash_head));
      if (match_length > lookahead) match_length = lookahead;
    }
    bool flush;
    if (match_length >= unsigned(MIN_MATCH)) {
      check_match(strstart, match_start, int(match_length));
      flush = ct_tally(strstart - match_start, match_length - MIN_MATCH);
      lookahead -= match_length;
      if (match_length <= cfg.max_lazy) {
        match_length--;  // the string at strstart is already in
        do {
          strstart++;
          insert_string(strstart);
        } while (--match_length != 0);
        strstart++;
      } else {
        strstart += match_length;
        match_length = 0;
        ins_h = window[strstart];
        ins_h = ((ins_h << H_SHIFT) ^ window[strstart + 1]) & HASH_MASK;
      }
    } else {
      flush = ct_tally(0, window[strstart]);
      lookahead--;
      strstart++;
    }
    if (flush) {
      flush_block(false);
      block_start = long(strstart);
    }
    if (lookahead < MIN_LOOKAHEAD) fill_window();
  }
  flush_block(true);
}

// Levels 4-9: before taking the match at a position, look at the next one; if the match
// found there is longer, the first position goes out as a literal instead.
void Encoder::deflate_lazy() {
  match_length = MIN_MATCH - 1;
  match_available = false;
  while (lookahead != 0) {
    unsigned hash_head = insert_string(strstart);
    prev_length = match_length;
    prev_match = match_start;
    match_length = MIN_MATCH - 1;

    if (hash_head != NIL && prev_length < cfg.max_lazy && strstart - hash_head <= MAX_DIST) {
      match_length = unsigned(longest_match(hash_head));
      if (match_length > lookahead) match_length = lookahead;
      if (match_length == unsigned(MIN_MATCH) && strstart - match_start > TOO_FAR)
        match_length--;
    }

    if (prev_length >= unsigned(MIN_MATCH) && match_length <= prev_length) {
      // The match at the previous position wins: emit it and skip over it.
      check_match(strstart - 1, prev_match, int(prev_length));
      bool flush = ct_tally(strstart - 1 - prev_match, prev_length - MIN_MATCH);
      lookahead -= prev_length - 1;
      prev_length -= 2;  // strstart - 1 and strstart are already in
      do {
        strstart++;
        insert_string(strstart);
      } while (--prev_length != 0);
      match_available = false;
      match_length = MIN_MATCH - 1;
      strstart++;
      if (flush) {
        flush_block(false);
        block_start = long(strstart);
      }
    } else if (match_available) {
      // The previous position had no better match: it goes out as a literal.
      if (ct_tally(0, window[strstart - 1])) {
        flush_block(false);
        block_start = long(strstart);
      }
      strstart++;
      lookahead--;
    } else {
      // Nothing pending yet: wait one position before deciding.
      match_available = true;
      strstart++;
      lookahead--;
    }
    if (lookahead < MIN_LOOKAHEAD) fill_window();
  }
  if (match_available) ct_tally(0, window[strstart - 1]);
  flush_block(true);
}

TDeflateResult Encoder::Run() {
  if (level <= 2) result.FlagBits = kFlagLevelFast;
  else if (level >= 8) result.FlagBits = kFlagLevelMax;
  ct_init();
  lm_init();
  if (cfg.lazy) deflate_lazy();
  else deflate_fast();
  result.Crc32 = ~crc;
  return result;
}

std::vector<int> Encoder::code_lengths(const std::vector<uint32_t>& freq, int max_length) {
  const int elems = int(std::min<size_t>(freq.size(), L_CODES));
  for (int n = 0; n < elems; n++) dyn_ltree[n].Freq = freq[size_t(n)];
  TreeDesc desc = {dyn_ltree, nullptr, extra_lbits, L_CODES, elems, max_length, 0};
  build_tree(desc);
  std::vector<int> lengths(size_t(elems), 0);
  for (int n = 0; n <= desc.max_code; n++) lengths[size_t(n)] = dyn_ltree[n].Len;
  return lengths;
}

}  // namespace

namespace deflate_internal {
std::vector<int> HuffmanCodeLengths(const std::vector<uint32_t>& freq, int maxLength) {
  struct NoIO : TDeflateIO {
    long ReadSource(uint8_t*, size_t) override { return 0; }
    void WriteBuffer(uint8_t*, size_t) override {}
  } io;
  auto encoder = std::make_unique<Encoder>(Tables(), 9, io, TSilentNotifier::Instance());
  return encoder->code_lengths(freq, maxLength);
}
}  // namespace deflate_internal

void CheckPackLevel(int level) {
  if (level < kMinPackLevel || level > kMaxPackLevel)
    throw EInvalidPackLevel(
        Format("Invalid compression level %d: PackLevel must be 0 to 9", {IntToStr(level)}));
}

TDeflater::TDeflater(TNotifier* notifier) : FNotifier(notifier) { Tables(); }
TDeflater::~TDeflater() = default;

TDeflateResult TDeflater::Compress(int PackLevel, TDeflateIO& io) {
  CheckPackLevel(PackLevel);
  TNotifier& notifier = FNotifier ? *FNotifier : TSilentNotifier::Instance();
  // The state is built afresh in memory kept from earlier calls: the pages are already
  // mapped, which matters when an archive holds many small files.
  static_assert(alignof(Encoder) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "workspace alignment");
  if (!FWorkspace) FWorkspace.reset(new unsigned char[sizeof(Encoder)]);
  Encoder* encoder = new (FWorkspace.get()) Encoder(Tables(), PackLevel, io, notifier);
  struct Destroy {
    Encoder* e;
    ~Destroy() { e->~Encoder(); }
  } destroy{encoder};
  return encoder->Run();
}
