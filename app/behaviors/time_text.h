#pragma once
// Text form of a time in milliseconds, "hh:mm:ss.mmm" (hours modulo 100).
// The text lives in one of 16 rotating static buffers: valid until 16 further calls.
// UI thread only.

const wchar_t* time_text(int milliseconds);
