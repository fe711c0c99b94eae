// GTK, GDK, fontconfig and friends keep caches for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libX11.so\n"
           "leak:libatk\n"
           "leak:libgdk_pixbuf\n"
           "leak:libharfbuzz\n";
}
