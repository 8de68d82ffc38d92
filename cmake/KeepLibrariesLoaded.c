/* Linked into every executable of a sanitizer build: dlclose does nothing, so every library
 * a process loads stays mapped to its end and the leak report at exit can still name the
 * frames of a Vulkan driver that was unloaded (the suppressions match by library name). */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
