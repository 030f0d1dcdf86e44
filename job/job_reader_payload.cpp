// The job reader's documents: storing a Base64 payload and saving it.
#include "app/install_settings.h"
#include "app/job_state.h"
#include "app/log.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "job/job_files.h"
#include "job/job_reader_internal.h"
#include "store/codecs.h"

using namespace core;
using namespace store;

namespace job {

void jr_store_payload(JobDocument& doc, std::string_view prefix, std::string_view extension, bool unique, bool write) {
  JobParameters& p = doc.parameters;
  // The payload is decoded in place: the buffer never holds more than the Base64 text.
  std::string& buf = doc.ContentBuffer;
  size_t length = p.length > 0 && size_t(p.length) < buf.size() ? size_t(p.length) : buf.size();
  buf.resize(length);
  buf.push_back('\0');
  size_t n = b64x_decode(0, length, buf.data(), buf.size(), buf.data());
  buf.resize(n);
  bool zip = p.compression == "zip";
  JobBounds bounds = install_job_bounds();
  UnpackBudget budget;
  budget.bytes_left = bounds.unpacked_bytes - doc.unpacked;
  budget.ratio = bounds.unpack_ratio;
  StoreResult r =
      jf_store_document(prefix, extension, unique, write, zip, buf.data(), buf.size(), doc.stored_file, &budget);
  doc.unpacked += budget.used;
  std::string().swap(buf);
  job_run().content_capacity = kWorkBufferStep;
  if (r == StoreResult::kStoreTooLarge)
    log_message("Unpacked document too large: " + txt_copy(p.name, jr_parameter_bound("name")) + " (at most " +
                std::to_string(bounds.unpacked_bytes) + " bytes in a job, " + std::to_string(bounds.unpack_ratio) +
                " times the packed size)");
  if (r != StoreResult::kStoreOk) {
    log_message("ERROR UNCOMPRESSING");
    jr_end(doc, JobResult::kJobStoreDocument);
  }
}

void jr_save_stored(JobDocument& doc) {
  if (jf_save_document(doc.stored_file, doc.parameters.name) == kSaveRefused)
    job_run().result_code = JobResult::kJobStoreDocument;
}

}  // namespace job
