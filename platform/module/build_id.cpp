// Built into every module: the build it comes from, which the loader compares with the
// program's own before it takes anything else of the module.
#ifndef BM_BUILD_ID
#error "BM_BUILD_ID names the build the program and its modules come from"
#endif

extern "C" const char bm_build_id[] = BM_BUILD_ID;
