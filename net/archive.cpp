// Archive operations kept in the context, bound to the zip backend of the platform layer.
#include "net/archive.h"

#include <memory>

#include "app/context.h"
#include "app/handle_registry.h"
#include "app/logical_dirs.h"
#include "app/text.h"
#include "platform/zip.h"

using namespace core;

namespace net {

namespace {

// Keeps archive operations in a per-context registry and runs them through the platform's zip
// code. The library states are settled on first need and then remembered in the context. An
// operation is first created, which yields a handle, and then unpacked through that handle;
// lookups give nothing once the context is gone.
struct ArchiveState : ContextState {
  HandleRegistry<ArchiveOperation> operations{kArchiveTag, kArchiveHandleWrap};
  // Tried once per context; the module behind them is loaded once per process.
  ArchiveLibraryState unpacker = ArchiveLibraryState::NotTried;
  ArchiveLibraryState packer = ArchiveLibraryState::NotTried;
  bool simulate_missing = false;
};

ArchiveState& state() { return app().state<ArchiveState>(); }

// Triggers the first-time check itself, so callers need no separate load call. The simulated
// absence is tested beside the remembered state and never overwrites it.
bool unpacker_ready() {
  arc_load_libraries();
  return state().unpacker == ArchiveLibraryState::Loaded && !state().simulate_missing;
}

}  // namespace

void arc_load_libraries() {
  ArchiveState& s = state();
  if (s.unpacker == ArchiveLibraryState::NotTried)
    s.unpacker = platform::zip_available() ? ArchiveLibraryState::Loaded : ArchiveLibraryState::Unavailable;
  // No operation of the program packs; the packing side only reports itself present.
  if (s.packer == ArchiveLibraryState::NotTried)
    s.packer = platform::zip_available() ? ArchiveLibraryState::Loaded : ArchiveLibraryState::Unavailable;
}

ArchiveLibraryState arc_unpack_library_state() {
  ArchiveState& s = state();
  return s.simulate_missing ? ArchiveLibraryState::Unavailable : s.unpacker;
}
ArchiveLibraryState arc_pack_library_state() { return state().packer; }
void arc_simulate_missing_unpacker(bool missing) { state().simulate_missing = missing; }

int arc_create(long owner, const std::string& archive_path, int flags, long size_limit,
               const std::string& second_archive) {
  (void)second_archive;  // names the packing library's output; nothing packs
  arc_load_libraries();
  // Without either flag both sides are needed. 0x200 alone gives unpack true and pack false, 0x100
  // alone the reverse, and 0x300 needs both again.
  bool need_unpack = !(flags & kArcPackOnly) || (flags & kArcUnpackOnly);
  bool need_pack = !(flags & kArcUnpackOnly) || (flags & kArcPackOnly);
  if (need_unpack && !unpacker_ready()) return 0;
  if (need_pack && state().packer != ArchiveLibraryState::Loaded) return 0;
  auto op = std::make_unique<ArchiveOperation>();
  op->owner = owner;
  op->archive_path = txt_copy(archive_path, 256);
  op->flags = flags;
  op->size_limit = size_limit <= 0 ? 100000 : size_limit;
  // The record moves into the registry, so this pointer is kept to write the handle back. It is
  // used only when add returned a nonzero handle.
  ArchiveOperation* raw = op.get();
  int h = state().operations.add(std::move(op));
  if (h) raw->handle = h;
  return h;
}

int arc_unpack(int handle, int options, long extra, const std::string& filter, const std::string& folder,
               const std::string& target_name, const platform::ZipLimits& limits) {
  (void)extra;
  // Without a context there is no registry to search, so the call answers 1, just as for an
  // unknown handle.
  ArchiveOperation* op = app_exists() ? state().operations.find(handle) : nullptr;
  if (!op) return 1;
  op->target_name = txt_copy(target_name, 255);
  bool rename = options & kArcOptionRename;
  if (rename && op->target_name.empty()) return 2;
  if (!unpacker_ready()) return 2;
  std::string out = path_file_part(op->target_name);
  // A target name can be nonempty and still have no file part, which would leave the members
  // without a name to be written under.
  if (rename && out.empty()) return 2;
  // Folders in a member's name are dropped in both cases. With the rename option each member gets
  // the same name, so the option suits archives where the filter selects one member.
  auto name_for = [&](const std::string& member) { return rename ? out : path_file_part(member); };
  int r = platform::zip_unpack(op->archive_path, filter, folder, name_for, limits);
  return r == 0 ? 0 : r == platform::kZipTooLarge ? kArcTooLarge : 2;
}

const ArchiveOperation* arc_find(int handle) { return app_exists() ? state().operations.find(handle) : nullptr; }

void arc_close_all() {
  if (app_exists()) state().operations.clear();
}

int arc_count() { return app_exists() ? int(state().operations.count()) : 0; }

}  // namespace net
