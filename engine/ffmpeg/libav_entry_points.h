#pragma once
// The FFmpeg entry points that the engine calls, with the library that exports each, in the
// order they are resolved. X(library, name) is expanded once per entry point; library is one of
// avformat, avcodec, avutil. Every entry is required: a build lacking any of them is not used.

#define LIBAV_ENTRY_POINTS(X)                     \
    X(avformat, avformat_version)                 \
    X(avformat, avformat_alloc_context)           \
    X(avformat, avformat_open_input)              \
    X(avformat, avformat_find_stream_info)        \
    X(avformat, av_read_frame)                    \
    X(avformat, avformat_seek_file)               \
    X(avformat, avformat_close_input)             \
    X(avformat, av_guess_format)                  \
    X(avformat, avformat_alloc_output_context2)   \
    X(avformat, avformat_new_stream)              \
    X(avformat, avformat_write_header)            \
    X(avformat, av_interleaved_write_frame)       \
    X(avformat, av_write_trailer)                 \
    X(avformat, avformat_free_context)            \
    X(avformat, avio_open2)                       \
    X(avformat, avio_closep)                      \
    X(avcodec, avcodec_version)                   \
    X(avcodec, avcodec_find_decoder)              \
    X(avcodec, avcodec_find_encoder)              \
    X(avcodec, avcodec_get_name)                  \
    X(avcodec, avcodec_alloc_context3)            \
    X(avcodec, avcodec_free_context)              \
    X(avcodec, avcodec_parameters_to_context)     \
    X(avcodec, avcodec_parameters_from_context)   \
    X(avcodec, avcodec_open2)                     \
    X(avcodec, avcodec_send_packet)               \
    X(avcodec, avcodec_receive_frame)             \
    X(avcodec, avcodec_send_frame)                \
    X(avcodec, avcodec_receive_packet)            \
    X(avcodec, avcodec_flush_buffers)             \
    X(avcodec, av_packet_alloc)                   \
    X(avcodec, av_packet_free)                    \
    X(avcodec, av_packet_unref)                   \
    X(avcodec, av_packet_rescale_ts)              \
    X(avutil, avutil_version)                     \
    X(avutil, av_log_set_callback)                \
    X(avutil, av_dict_set)                        \
    X(avutil, av_dict_free)                       \
    X(avutil, av_strdup)                          \
    X(avutil, av_frame_alloc)                     \
    X(avutil, av_frame_free)                      \
    X(avutil, av_frame_unref)                     \
    X(avutil, av_frame_get_buffer)                \
    X(avutil, av_channel_layout_default)          \
    X(avutil, av_channel_layout_copy)             \
    X(avutil, av_channel_layout_uninit)           \
    X(avutil, av_rescale_q)
