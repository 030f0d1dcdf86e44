// Setup tables that other windows (other processes) save too: reading a table again when its
// file changed, finding a record again by its bytes or its key, and the boxes shown before
// this window's record replaces or brings back what another window saved.
#pragma once
#include <QString>
#include <string>

#include "store/table_handle.h"

namespace setup {

// Reads t again when its file changed on disk since t was read and nothing of this window
// waits to be saved; true when it did. The record buffer stays as it is.
bool setup_sync(store::TableHandle t);

// The bytes of record n (1-based; empty when there is none) and of the record buffer.
std::string setup_record(store::TableHandle t, int n);
std::string setup_buffer(store::TableHandle t);
// The first record of exactly these bytes; 0 when there is none.
int setup_find_record(store::TableHandle t, const std::string& bytes);
// The key field of a record of t's shape (null: none) without its padding blanks.
std::string setup_record_key(store::TableHandle t, const char* key_field, const char* record);
// The first record whose key field holds key (padding blanks and case ignored); 0 when none.
int setup_find_key(store::TableHandle t, const char* key_field, const std::string& key);

// The questions (Yes and No, No the default); true for Yes. name is the record's key.
// Another window changed the record since this one read it: replace theirs with this one's?
bool setup_ask_overwrite(const std::string& name);
// Another window deleted the record this one changed: save it again?
bool setup_ask_save_again(const std::string& name);
// What the delete question says first of a record another window changed since the list read it.
QString setup_changed_note(const std::string& name);
// The warning when the record to open or delete is gone: another window deleted it.
void setup_tell_gone(const std::string& name);

}  // namespace setup
