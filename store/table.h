// Tables: flat arrays of fixed-length records described by a record description, read and
// written as text through one record buffer, registered in the context by description path.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/enum_flags.h"
#include "store/table_handle.h"

namespace store {

// Results of the record moves, tb_clear and tb_readtabledata, and the codes tb_error reports.
// The numbers show in logs and exit statuses.
enum class TbResult : int {
  kOk = 0,
  kSaveOpen = 97,   // the data file could not be opened for writing
  kNoMemory = 302,  // a Table or record description could not be made
  kEmpty = 303,     // no records
  kNoRecord = 304,  // record number 0, negative or beyond used
  kFull = 305,      // used has reached capacity
  kNotTable = 309,  // the handle names no open table
  kNoRelationMemory = 310,
  kBadTableData = 317,  // missing or malformed tabledata element
};
// The number of a result, for the callers that answer integers.
[[nodiscard]] constexpr int tb_code(TbResult r) { return static_cast<int>(r); }

// Storage kinds (the SPEC1 lowercase letters u b i y l f d m); the values are bits, a table
// keeps the set of its fields' kinds.
enum class StorageKind : int {
  kText = 0,
  kPacked = 1,    // "u": packed characters, two per byte
  kFlag = 2,      // "b": flag byte
  kInt16 = 4,     // "i": 16-bit unsigned
  kInt32 = 8,     // "l": 32-bit signed
  kInt8 = 16,     // "y": 8-bit signed
  kDouble = 32,   // "d"
  kDecimal = 64,  // "m": packed decimal
  kFloat = 128,   // "f"
};

// Field flags from SPEC1 (uppercase letters and "*") and the sign of LEN. Only the raw and
// right-aligned flags change how a value is stored; the other letters are kept for the users
// of tb_field and mean nothing to this program, so they are named by their letter.
enum class FieldFlag : uint32_t {
  kNone = 0,
  kFlagRaw = 1,          // "B": text copied byte for byte
  kFlagNegative = 2,     // LEN began with "-"
  kFlagLetterE = 4,      // "E"
  kFlagRight = 8,        // "R": right-aligned text
  kFlagLetterS = 16,     // "S"
  kFlagLetterD = 32,     // "D"
  kFlagLetterStar = 64,  // "*"
  kFlagLetterU = 128,    // "U"
  kFlagLetterL = 256,    // "L"
  kFlagLetterN = 512,    // "N"
  kFlagLetterZ = 1024,   // "Z"
  kFlagLetterX = 2048,   // "X"
};
constexpr bool enum_flags(FieldFlag) { return true; }
using core::has_any_flag;
using core::has_flags;
using core::operator|;
using core::operator&;
using core::operator|=;

// The SPEC1 letter of each flag, in the order a description writes them.
inline constexpr std::pair<char, FieldFlag> kFieldFlagLetters[] = {
    {'B', FieldFlag::kFlagRaw},      {'E', FieldFlag::kFlagLetterE}, {'R', FieldFlag::kFlagRight},
    {'S', FieldFlag::kFlagLetterS},  {'D', FieldFlag::kFlagLetterD}, {'*', FieldFlag::kFlagLetterStar},
    {'U', FieldFlag::kFlagLetterU},  {'L', FieldFlag::kFlagLetterL}, {'N', FieldFlag::kFlagLetterN},
    {'Z', FieldFlag::kFlagLetterZ},  {'X', FieldFlag::kFlagLetterX}};

// Value classes of a field: logical (TYPE "L"), short whole number (TYPE "N" without decimals
// and LEN at most 9), long or decimal number (other TYPE "N"), anything else.
enum class ValueClass : uint8_t { kLogical = 1, kShort = 2, kLong = 3, kOther = 4 };

constexpr size_t kTbPathMax = 255, kTbNameMax = 40, kTbAliasMax = 12, kTbVersionMax = 30, kTbDateMax = 20,
                 kTbAuthorMax = 21, kTbDescNameMax = 15, kTbFieldNameMax = 27;

struct FieldDescriptor {
  int32_t IDNO = 0;
  std::string NAME;  // at most 27 characters
  ValueClass value_class = ValueClass::kOther;
  char TYPE = 0;
  int width = 0;
  int LEN = 0;
  int decimals = 0;  // 0 no ".", -1 LEN ends with ".", else the digits after "."
  int offset = 0;
  StorageKind storage_kind = StorageKind::kText;
  FieldFlag flags = FieldFlag::kNone;
  std::string_view label;  // points into the record description's label store
};

struct RecordDescription {
  std::string name;  // at most 15 characters
  int lowest_id = 32767;
  int highest_id = -32768;
  int field_count = 0;
  int field_capacity = 0;
  std::vector<char> label_store;  // fixed size: labels with their terminating zeros
  int label_used = 0;
  int label_size = 0;
  std::vector<FieldDescriptor> fields;  // field_count entries, at most field_capacity
  int total_width = 0;
  Table* table = nullptr;  // owner, for the binary kinds
};

// A key part of an index definition of a description (kept, not consulted).
struct IndexKeyPart {
  std::string field;
  char order = 0;
  int length = 0;
  int start = 0;
  bool flag = false;
};
struct IndexDefinition {
  std::string name;
  std::vector<IndexKeyPart> parts;
};
// The records of one table read from XML take at most this much memory: a declared width
// and record count from outside would otherwise claim gigabytes that no data fills.
constexpr size_t kTbMaxRecordBytes = size_t(256) << 20;
constexpr int kTbMaxIndexes = 12;
constexpr int kTbMaxKeyParts = 16;
struct Relation {
  int field_index = -1;
  std::string text;
};

// A change to the records of a table read from its data file, kept until the next save: a
// save applies the changes to what the file holds then, so that what another process wrote in
// the meantime is kept. Records are named by their bytes.
struct TableChange {
  enum class Kind { Append, Replace, Delete };
  Kind kind = Kind::Append;
  std::string before;  // the record as it was (Replace, Delete)
  std::string after;   // the record as it is now (Append, Replace)
};

// What identifies one version of a data file (a save renames a new file over the old one).
struct TableFileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0, size = 0;
  int64_t changed_ns = 0, modified_ns = 0;
  bool operator==(const TableFileStamp&) const = default;
};

// Lifecycle and registry. Every open Table is owned by the registry of the context and named by
// a TableHandle; a function given the handle of a closed table behaves as for an invalid table.
//
// The shapes of the answers:
// - TbResult: the record moves (tb_first, tb_last, tb_next, tb_reload, tb_store, tb_append,
//   tb_delete), tb_clear and tb_readtabledata; kNotTable for an invalid handle.
// - Counts and numbers: tb_count, tb_used, tb_capacity, tb_current, tb_fieldcount, tb_fieldlen
//   (0 for an invalid handle); tb_setcurrent the record number made current, else 0; tb_grow
//   the capacity, else 0; tb_fieldindex the field's index, else -1; tb_allocbuffers 1 when
//   the buffers were made, else 0; tb_definefield 0 or -1.
// - File statuses: tb_save and tb_savexml 0 written, 1 not written; tb_loadxml 0 read, 1 no
//   XML declaration, 2 no tabledata element, 4 no file or records that cannot be read; all
//   three tb_code(TbResult::kNotTable) for an invalid handle.
int tb_init();
TableHandle tb_create();
RecordDescription* tb_adddesc(TableHandle t, std::string_view name, int field_capacity, int label_size);
// 0 when the field was added; -1 when the field capacity or the label store is exhausted.
int tb_definefield(RecordDescription* d, std::string_view NAME, int32_t IDNO, std::string_view TYPE,
                   std::string_view LEN, std::string_view SPEC1, std::string_view LABEL);
int tb_allocbuffers(TableHandle t);
TableHandle tb_describe(std::string_view description_path, std::string_view alias = {});
TableHandle tb_open(std::string_view description_path, std::string_view alias = {}, int capacity = 0,
                    std::string_view suffix = {});
TableHandle tb_find(std::string_view description_path);
// The open Table with this name (the first one opened), else the empty handle.
TableHandle tb_findname(std::string_view name);
void tb_close(TableHandle t);
void tb_closename(std::string_view description_file);
void tb_closeall();
// Saves the data file. For the table's own data file the save is read-modify-write under the
// file's lock: when another process changed the file since it was read, this process's
// changes are applied to the file's records (theirs are kept), and the merged records become
// the table's. Records another process changed or deleted that this process changed too keep
// this process's version. A read-only table is not written (1).
int tb_save(TableHandle t, std::string_view suffix = {});
// The changes of this process whose record no other process changed or deleted meanwhile are
// "clean"; the others are returned (their records as this process read them), judged from the
// file as it is now. Empty when the file is unchanged since it was read.
std::vector<std::string> tb_conflicting_changes(TableHandle t);
// Applies a batch of changes to the table's records at once (quick however many there are)
// and notes them like tb_append, tb_store and tb_delete would: a Delete or Replace takes the
// first record of its "before" bytes (none: nothing), an Append goes to the end.
void tb_apply_changes(TableHandle t, std::vector<TableChange> changes);
// Reads the records again when the data file changed since they were read (changes made since
// are dropped); true when it read them again.
bool tb_refresh(TableHandle t);
// Reports a failed table operation (its code) to the storage layer's reporter.
void tb_error(TbResult code);
// Tables now open (for checks and tests), and their handles in the order they were opened.
int tb_count();
std::vector<TableHandle> tb_tables();
// The data path of a Table for a suffix: directory and base name of the description path,
// the suffix, and ".tab" when the result has no extension.
std::string tb_datapath(TableHandle t, std::string_view suffix = {});
// The handle names an open table (false for an empty handle or one of a closed table).
bool tb_valid(TableHandle t);

// What a table is (empty, 0 or false for an invalid handle).
std::string tb_name(TableHandle t);
// "T" .tab, "X" XML load+save, "Y" XML save only, "Z" XML load only.
char tb_kind(TableHandle t);
int tb_record_length(TableHandle t);
// The record buffer, record length bytes.
std::string_view tb_buffer(TableHandle t);
// Changes made since the records were read from the data file and not yet saved.
bool tb_has_changes(TableHandle t);
// The version of the data file the records were read from.
TableFileStamp tb_loaded_stamp(TableHandle t);
// A table that must not be written (one read from the site's shared folder): tb_save
// refuses it.
bool tb_read_only(TableHandle t);
void tb_set_read_only(TableHandle t, bool read_only);

// Records.
[[nodiscard]] TbResult tb_first(TableHandle t);
[[nodiscard]] TbResult tb_last(TableHandle t);
[[nodiscard]] TbResult tb_next(TableHandle t);
[[nodiscard]] TbResult tb_reload(TableHandle t);
int tb_setcurrent(TableHandle t, int n);
int tb_current(TableHandle t);
int tb_used(TableHandle t);
int tb_capacity(TableHandle t);
[[nodiscard]] TbResult tb_store(TableHandle t);
[[nodiscard]] TbResult tb_append(TableHandle t);
[[nodiscard]] TbResult tb_delete(TableHandle t);
int tb_grow(TableHandle t, int n);
[[nodiscard]] TbResult tb_clear(TableHandle t);
// The stored bytes of record n (1-based), nullptr when out of range.
const char* tb_record(TableHandle t, int n);

// Fields of the first record description.
int tb_fieldindex(TableHandle t, std::string_view name);
int tb_fieldlen(TableHandle t, int index);
char tb_fieldtype(TableHandle t, int index);
int tb_fieldcount(TableHandle t);
const FieldDescriptor* tb_field(TableHandle t, int index);
// The text form of a field of the record buffer (empty for an unknown field).
void tb_get(TableHandle t, int index, std::string& out);
std::string tb_get(TableHandle t, int index);
std::string tb_get(TableHandle t, std::string_view field_name);
long tb_getint(TableHandle t, int index);
// Credentials: a login or password field of a table read from a description file (the
// configuration), or any value in the protected form. Templates and forms read them as empty,
// so a job can neither print nor test them.
bool tb_confidential(TableHandle t, int index);
void tb_get_public(TableHandle t, int index, std::string& out);
std::string tb_get_public(TableHandle t, int index);
void tb_getfrom(TableHandle t, int index, const char* record, std::string& out);
// Stores text into a field of the record buffer (nothing for an unknown field).
void tb_set(TableHandle t, int index, std::string_view text);
void tb_set(TableHandle t, std::string_view field_name, std::string_view text);

}  // namespace store
