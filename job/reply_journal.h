// The reply queue's journal. Every record of a template or form job enters its pending reply
// as one line of this run's journal beside "replyq.t", written (with one write) before the
// record's label goes out; the lines are folded into the queue at the end of the run, before a
// response is applied, and by a later start when a run ended without folding them. So the
// queue on disk, with its journals, always holds every entry of every record that was sent,
// and a job's bookkeeping costs work in proportion to its records.
#pragma once
#include <string_view>

#include "store/table_handle.h"

namespace job {

// Appends an entry to this run's journal (made at the first entry); nothing without a queue.
void rj_record(std::string_view wid, std::string_view id, std::string_view time_start, std::string_view time_stop);
// Folds this run's journal into the queue and saves it; the journal is empty afterwards.
// False when the queue could not be saved (the journal then stays for a later start).
bool rj_fold_own();
// At the end of the run: the journal goes when its entries are in the queue.
void rj_close_own();
// Folds the journals that runs left behind (their files are removed afterwards).
void rj_fold_left_over();
// The queue table ("replyq.t" as the job start opened it, else opened now); null without one.
store::TableHandle rj_queue();

}  // namespace job
