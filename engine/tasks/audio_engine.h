#pragma once
// Start-up and shut-down of the audio libraries, counted: the first start starts them and the
// last stop stops them. Start-up order: sox_init, the message handler, sox_format_init, then the
// program's own format handler appended to SoX's format table. The FFmpeg libraries load when
// that handler first opens a file (their absence only the FFmpeg file types feel; once loaded
// they stay until the process ends), so a start that opens none does not wait for them.

void start_audio_engine();
void stop_audio_engine();
