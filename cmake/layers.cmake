# The layers of the source tree: which folders the code of a folder may include from. Headers
# are included from the repository root ("store/table.h"); an include names the folder of the
# library it comes from, and that library must be one the including code links.
#
# The order is the build order of the design: platform, app, store, engine, output, net, job,
# setup, office; a library may use the ones before it, narrowed here to those it links (each
# library links the one before it, office links app only). A folder may always include from
# itself. check_layers.cmake holds the code to this table.

# The folders an include can name; an include of any other folder is not checked.
set(BM_LAYER_FOLDERS platform app store engine output net job setup office tools tests bench fuzz)

# Folder | the target built from it (compared with what it links) | the folders it may include
# from, separated by commas. A folder inside another one (app/program) is checked on its own.
set(BM_LAYERS
  "platform|bm_platform|"
  "app|bm_app|platform"
  "store|bm_store|app,platform"
  "engine|bm_engine|store,app,platform"
  "output|bm_output|engine,store,app,platform"
  "net|bm_net|output,engine,store,app,platform"
  "job|bm_job|net,output,engine,store,app,platform"
  "setup|bm_setup|job,net,output,engine,store,app,platform"
  "office|bm_office|app,platform"
  # The programs: what they link.
  "app/program|brindlemarch|job,net,output,engine,store,app,platform"
  "office/program|broffactivity|office,app,platform"
  "tools/bmtool|bmtool|job,net,output,engine,store,app,platform"
)

# The headers of the backend libraries (Qt, CUPS, curl, libzip, OpenSSL, zint, qpdf), and the
# only folders whose code may include them; everything else reaches them through platform/.
set(BM_BACKEND_HEADERS "^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|cups/.*|curl/.*|zip\\.h|openssl/.*|zint\\.h|qpdf/.*)$")
set(BM_BACKEND_FOLDERS platform setup office)

# Single headers a folder may include although it does not link their library.
set(BM_LAYER_EXCEPTIONS
  # The program loads the setup window as a module (brindlemarch-setup.so); this header is
  # the interface it looks the module up by and holds no code of the setup library.
  "app/program|setup/setup_module.h"
)
