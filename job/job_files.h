// Files a job leaves behind: stored documents in the temporary folder, saved documents in the
// save folder or the workstation's reply directory, and the reply queue "replyq.t".
#pragma once
#include <string>
#include <string_view>

#include "store/table_handle.h"

namespace job {

// Folders inside the data directory, each ending with "/".
std::string jf_temp_folder();
std::string jf_save_folder();
std::string jf_export_folder();
// Makes the folder when missing; false (and the log line "Log error cant create path " +
// folder) when it cannot be made.
bool jf_make_folder(const std::string& folder);
// The system tick count in lower-case hexadecimal followed by the process id in decimal, then
// a counter and random bits, so that two processes (or two calls) never choose one name.
std::string jf_unique_part();

// Reply-directory mode: on when "vxpodma.t" opens and holds a record whose ID is the
// workstation id; that record's REPLYDIR and REPLYFILEP stay current for the run.
bool jf_decide_reply_mode(std::string_view workstation_id);
bool jf_reply_mode();
// The reply directory (ending with "/") in reply-directory mode, relative ones inside the
// data directory; empty when the mode is off.
std::string jf_reply_folder();

// The file-name pattern with its placeholders replaced for a document name (at most 255).
std::string jf_apply_pattern(std::string_view pattern, std::string_view document_name);

// Result codes of storing a document.
enum class StoreResult {
  kStoreOk = 0,
  kStoreNoFolder = 1,
  kStoreBadName = 2,
  kStoreWrite = 3,
  kStoreUnpack = 4,
  kStoreTooLarge = 5,  // the unpacked document goes beyond the job's bounds
};

// What one job may still unpack: bytes left, and a member's bound against its packed size.
struct UnpackBudget {
  long long bytes_left = 0;
  long long ratio = 0;
  long long used = 0;  // receives the bytes unpacked by the call
};

// Stores decoded bytes in the temporary folder under prefix, the unique part when asked, and
// extension; with zip the bytes are an archive whose member is written under that name,
// within the budget when one is given. Only the file parts of prefix and extension are used;
// a name of the program's own files is refused. path receives the stored file's path (also
// when write is off). Stored documents are readable by their owner only and never executable.
StoreResult jf_store_document(std::string_view prefix, std::string_view extension, bool unique, bool write, bool zip,
                              const char* bytes, size_t count, std::string& path, UnpackBudget* budget = nullptr);
// Copies the stored file to the save folder, or to the reply directory in reply-directory
// mode, under the file part of the document name (or the pattern); 0, kSaveRefused (with a
// log line) for a name of the program's own files, or the copy's error.
constexpr int kSaveRefused = -2;
int jf_save_document(const std::string& stored_file, std::string_view document_name);
// The target jf_save_document writes to for a document name (empty when no folder exists).
std::string jf_save_target(std::string_view document_name);

// Reply queue bookkeeping for the data table's current record: its entry goes into this
// run's journal of the queue before its label is sent.
void jf_record_pending_reply(store::TableHandle data);
// Removes the queue records that the response table's records answer with a positive STATUS
// (after this run's entries are folded into the queue).
void jf_apply_response(store::TableHandle response);
// At the end of the run: the journal is folded into the queue.
void jf_end_of_run();
// Deletes stored documents ("p_*.pdf" and "f_*") of the temporary folder older than an hour.
void jf_remove_stale_documents();
constexpr long kStaleSeconds = 3600;

}  // namespace job
