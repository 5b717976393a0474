// Built into the tests only under the sanitizers. Fontconfig, loaded by poppler while the tests read
// PDFs back, keeps a cache it never frees; that is not ours to fix.
extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
