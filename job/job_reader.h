// The job document reader: scans a `liveprint` document tag by tag through a small window
// and carries out its outputs; the outcome is the job result code.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.h"
#include "store/table_handle.h"

namespace store {
struct FileHandle;
}  // namespace store

namespace job {

constexpr size_t kScanBufferMax = 513;
constexpr size_t kScanChunk = 255;
constexpr size_t kTagNameMax = 81;
constexpr size_t kAttrTextMax = 255;
constexpr int kAttributeSlots = 9;
constexpr size_t kWorkBufferStep = 64000;
constexpr size_t kDataTableNameMax = 23;
constexpr size_t kBinarySectionMax = 64000;

struct AttributeSlot {
  std::string name;   // at most 255 characters
  std::string value;  // at most 255 characters; empty when the value was not quoted
};

// The attributes of the tag just parsed: the count may exceed the nine slots.
struct AttributeTable {
  std::array<AttributeSlot, kAttributeSlots> slots;
  int count = 0;
};

struct JobParameters {
  std::string name;       // 255
  std::string user;       // 50
  std::string printer;    // 20
  std::string language;   // 21
  std::string formtype;   // 21
  std::string labeltype;  // 21
  std::string target;     // 21
  std::string layout;     // 21
  std::string location;   // 21
  int copies = 0;
  int file_copies = 0;
  std::string command;      // 255
  std::string compression;  // 20
  std::string progver;      // 20
  long length = 0;
  std::string returnuri;  // 255
};

// The reader state of the one job of this run.
struct JobDocument : core::ContextState {
  store::FileHandle* file = nullptr;
  std::string ScanBuffer;
  std::string tag_name;
  AttributeTable attributes;
  bool in_printjob = false;
  store::TableHandle data_table = nullptr;
  std::string data_table_name = "data";
  JobParameters parameters;
  std::string stored_file;
  bool ended = false;        // a fatal error ended the reading
  bool refused = false;      // the current output element was refused and prints nothing
  long long labels = 0;      // records times copies sent so far in this job
  long long unpacked = 0;    // bytes unpacked from zipped payloads so far in this job
  bool read_failed = false;  // the job file could not be read further
  // The work buffers (their capacities live in the job run record).
  std::string ContentBuffer;
  std::string CodeBuffer;
  std::string TableTextBuffer;
  ~JobDocument() override;
};

JobDocument& job_document();

// Reads the whole job document; the outcome is in the job result code.
void jr_read_job(std::string_view path);

// Parses the first tag of text into the tag name and the attribute table; rest receives the
// text after the tag. 0, or 2 when the text holds no complete tag.
int jr_parse_tag(std::string_view text, std::string& tag_name, AttributeTable& attributes, std::string* rest);
// The value of the first kept slot named exactly name, else the default.
std::string jr_attribute(const AttributeTable& attributes, std::string_view name, std::string_view fallback = {});
// Decimal value of an attribute, 0 when absent or empty.
long jr_attribute_int(const AttributeTable& attributes, std::string_view name);

// True when the job may go on; false after the four log lines, 1004 and the end of reading.
bool jr_version_gate(std::string_view progver, std::string_view name);

// The code sending: every copy of the code buffer, its binary sections decoded. False when
// the device lost bytes (a full disk, a closed port): the sending stops there.
bool jr_send_code(int device, const std::string& code, int copies);

// Splits the code text into the pieces the sending writes: text pieces and decoded binary
// sections, in order.
struct CodePiece {
  bool binary = false;
  std::string bytes;
};
std::vector<CodePiece> jr_code_pieces(const std::string& code);

}  // namespace job
