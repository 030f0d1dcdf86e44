// A module of another build, for the loader's tests: it is trusted and hands out an object,
// but names a build other than the program's.
extern "C" const char bm_build_id[] = "a build of another day";

extern "C" void* bm_foreign() {
  static int object = 0;
  return &object;
}
