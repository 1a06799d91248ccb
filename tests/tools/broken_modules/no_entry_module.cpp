// A shared library that is not a module: it exports neither entry.
extern "C" __attribute__((visibility("default"))) int something_else() { return 0; }
