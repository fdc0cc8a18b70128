/*
 * Serializes the two work-queue messages to byte vectors and back. One is a worker's report: done
 * and failure flags, the count it wants, its finished records and an optional failure text. The
 * other is rank 0's assignment: a stop flag and indices. Writer appends 32-bit little-endian
 * integers and length-prefixed strings, and Reader consumes them in the same order. Reader throws
 * std::runtime_error on a truncated message, a count larger than the remaining bytes allow,
 * unknown flag bits or trailing bytes.
 */
#include "commands/distributed/work_messages.h"

#include <stdexcept>

namespace arena::distributed {
namespace {

// Little-endian fixed widths, so ranks built by different compilers agree.
class Writer {
 public:
  void u32(std::uint32_t v) {
    // Byte i holds bits 8i through 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFFU));
  }
  // Negative ints travel as their 32-bit two's-complement pattern; for example, -1 is written as
  // FF FF FF FF and i32 reads it back as -1.
  void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
  void text(const std::string& s) {
    // Text is a 32-bit byte length followed by the raw bytes with no terminator, so embedded zero
    // bytes survive.
    u32(static_cast<std::uint32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
  }
  std::vector<char> take() { return std::move(bytes_); }

 private:
  std::vector<char> bytes_;
};

class Reader {
 public:
  explicit Reader(const std::vector<char>& bytes) : bytes_(bytes) {}
  std::uint32_t u32() {
    need(4);
    std::uint32_t v = 0;
    // Each byte goes through unsigned char first so that a 0xFF char does not sign-extend into the
    // higher bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_++])) << (8 * i);
    return v;
  }
  int i32() { return static_cast<int>(u32()); }
  std::string text() {
    const std::uint32_t size = u32();
    need(size);
    std::string s(bytes_.data() + at_, size);
    at_ += size;
    return s;
  }
  // A count of items of at least `item_size` bytes each, checked against
  // what is left, so a bad count cannot ask for a huge allocation.
  std::uint32_t count(std::size_t item_size) {
    const std::uint32_t n = u32();
    // Dividing the bytes left by the item size avoids overflow; with 20 bytes left and 8-byte
    // items, a count of 3 is refused.
    if (n > (bytes_.size() - at_) / item_size) throw std::runtime_error("work message: count past its end");
    return n;
  }
  void end() const {
    if (at_ != bytes_.size()) throw std::runtime_error("work message: bytes after its end");
  }

 private:
  void need(std::size_t n) const {
    // at_ never passes the size, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < n) throw std::runtime_error("work message: cut short");
  }
  const std::vector<char>& bytes_;
  std::size_t at_ = 0;
};

constexpr std::uint32_t kDone = 1;
constexpr std::uint32_t kFailed = 2;
// kStop shares kDone's bit but belongs to the assignment's own flags word.
constexpr std::uint32_t kStop = 1;

}  // namespace

std::vector<char> encode(const WorkerReport& report) {
  Writer w;
  w.u32((report.done ? kDone : 0) | (report.failure ? kFailed : 0));
  w.i32(report.wanted);
  w.u32(static_cast<std::uint32_t>(report.records.size()));
  for (const FinishedItem& item : report.records) {
    w.i32(item.index);
    w.text(item.record);
  }
  if (report.failure) w.text(*report.failure);
  return w.take();
}

std::vector<char> encode(const Assignment& assignment) {
  Writer w;
  w.u32(assignment.stop ? kStop : 0);
  w.u32(static_cast<std::uint32_t>(assignment.indices.size()));
  for (const int index : assignment.indices) w.i32(index);
  return w.take();
}

WorkerReport decode_report(const std::vector<char>& bytes) {
  Reader r(bytes);
  WorkerReport report;
  const std::uint32_t flags = r.u32();
  if ((flags & ~(kDone | kFailed)) != 0) throw std::runtime_error("work message: unknown flags");
  report.done = (flags & kDone) != 0;
  report.wanted = r.i32();
  // Each record takes at least 8 bytes: its index and its text length.
  const std::uint32_t n = r.count(8);
  report.records.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    FinishedItem item;
    item.index = r.i32();
    item.record = r.text();
    report.records.push_back(std::move(item));
  }
  // The failure text follows all records, in the order encode writes them.
  if ((flags & kFailed) != 0) report.failure = r.text();
  r.end();
  return report;
}

Assignment decode_assignment(const std::vector<char>& bytes) {
  Reader r(bytes);
  Assignment assignment;
  const std::uint32_t flags = r.u32();
  if ((flags & ~kStop) != 0) throw std::runtime_error("work message: unknown flags");
  assignment.stop = (flags & kStop) != 0;
  // Each index takes 4 bytes.
  const std::uint32_t n = r.count(4);
  assignment.indices.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) assignment.indices.push_back(r.i32());
  r.end();
  return assignment;
}

}  // namespace arena::distributed
