#pragma once
// Loads FFmpeg's libavformat, libavcodec and libavutil at run time by file name, binds the
// entry points of libav_functions.h and counts its holders: the libraries stay loaded while
// anyone holds a reference and are unloaded when the last one lets go. Holders: the engine
// (from the first use of an FFmpeg file type to the end of the process), every open FFmpeg
// decoder and encoder. All of them run on one thread at a time, so the count is not locked.

class LibavDLL {
public:
    // The loaded instance with one more holder; loads and binds first when nothing is loaded.
    // Throws vl_error "Can't load decode/encode engine." when that fails (nothing stays loaded).
    static LibavDLL* acquire();
    // One holder less; unloads at the last. Does nothing when nothing is loaded.
    static void release();
    // The engine's own reference, taken at the first call that can load the libraries and
    // kept until the process ends: the libraries load once, on first use, and a program that
    // never opens an FFmpeg file type never pays for loading them. A failed load is tried
    // again at the next call; it throws nothing.
    static void hold_for_process();

    LibavDLL(const LibavDLL&) = delete;
    LibavDLL& operator=(const LibavDLL&) = delete;

private:
    LibavDLL();
    ~LibavDLL();
    bool bind();

    int ref_count;
    void* avformat;
    void* avcodec;
    void* avutil;
};
