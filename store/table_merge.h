// The read-modify-write of a table's own data file, shared by the ".tab" and XML savers.
#pragma once
#include <string>
#include <vector>

#include "store/table_object.h"

namespace store {

// The version of a data file now.
TableFileStamp tb_file_stamp(const std::string& resolved_path);
// The records the data file holds now, read into a table of t's shape; false when unreadable.
bool tb_read_file_records(const Table* t, const std::string& resolved_path, std::vector<std::string>& records);
// Inside the file's lock: when the file changed since t read it, applies t's changes to the
// file's records and makes the result t's records. The number of this process's changes whose
// record another process had changed (they were kept as this process made them).
int tb_merge_changes(Table* t, const std::string& resolved_path);
// Notes a change of a table read from its data file (the record bytes before and after).
void tb_note_change(Table* t, TableChange::Kind kind, const char* before, const char* after);
// Fills t from the bytes of a ".tab" file.
void tb_load_tab_bytes(Table* t, const std::string& bytes);
// After a save of t's own file: the new version is what t holds, nothing is pending.
void tb_saved(Table* t, const std::string& resolved_path);

}  // namespace store
