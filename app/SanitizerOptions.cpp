// Under the leak checker (sanitizer builds): SDL keeps a D-Bus connection for the process's life, and its
// buffer is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
