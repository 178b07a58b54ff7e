/*
 * Encodes a test movie in which every frame is the same row of colour bars, as 4:2:2 FFV1 video,
 * with an optional mono 16-bit FLAC sine tone, muxed into Matroska. WriteMovie checks the spec,
 * sets up the muxer and one or two encoders with OpenEncoder and then FinishEncoder, opens the
 * file and writes the header. It then interleaves sound chunks and pictures frame by frame through
 * Encode, flushes both encoders and writes the trailer. Output owns the FFmpeg objects, so an
 * early return frees them. A build without FFmpeg has a WriteMovie that only sets an error, and
 * WriteSampleMovies writes its four variants through whichever WriteMovie is built.
 */
#include "MovieWriter.h"
#include <cmath>
#include <filesystem>

#ifdef POMMET_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}
#endif

namespace {
const MovieYuv kBars[MOVIE_BARS] = {
    {81, 90, 240},      // red
    {145, 54, 34},      // green
    {41, 240, 110},     // blue
    {235, 128, 128},    // white
};
} // namespace

// Out-of-range bars are clamped rather than rejected: -1 gives bar 0 and 7 gives bar 3.
const MovieYuv& MovieBarColour(int bar) { return kBars[bar < 0 ? 0 : (bar >= MOVIE_BARS ? MOVIE_BARS - 1 : bar)]; }

int MovieBarAt(uint32_t x, uint32_t width)
{
    // The product is taken in 64 bits so x * 4 cannot overflow. At width 320, columns 0 to 79 give
    // bar 0, column 80 gives bar 1 and column 319 gives bar 3. A zero width gives 0, and x at or
    // past the width is clamped to 3.
    const int bar = width ? int(uint64_t(x) * MOVIE_BARS / width) : 0;
    return bar >= MOVIE_BARS ? MOVIE_BARS - 1 : bar;
}

#ifdef POMMET_HAVE_FFMPEG

namespace {

// Each pointer starts null, so the destructor can run after a failure at any point in WriteMovie
// and releases only what was created.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Output()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // The file is closed through the context's I/O handle before the context itself is
            // freed.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Stores the reason and returns false, so callers can fail in a single return statement.
bool Fail(std::string& error, const std::string& why)
{
    error = why;
    return false;
}

// Sends frame (null: the end) to the encoder and writes what comes out.
bool Encode(Output& o, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string& error)
{
    // After sending a frame, the loop drains every packet the encoder has ready. EAGAIN means it
    // wants more input, and EOF comes after a null flush frame; both end the drain normally.
    if (avcodec_send_frame(codec, frame) < 0) return Fail(error, "the encoder refused a frame");
    for (;;) {
        const int r = avcodec_receive_packet(codec, o.packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return Fail(error, "the encoder failed");
        // Packet times are in the codec's time base (1/fps or 1/sample rate) and must be moved to
        // the stream's time base, which the muxer may have changed when the header was written.
        av_packet_rescale_ts(o.packet, codec->time_base, stream->time_base);
        o.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(o.format, o.packet) < 0) return Fail(error, "cannot write a packet");
    }
}

// Finds the encoder, then creates its context and a new stream in the Output. Streams are numbered
// in creation order, so video is stream 0 and audio stream 1. On failure, whatever was allocated
// stays in the Output for its destructor.
bool OpenEncoder(Output& o, AVCodecID id, AVCodecContext** out, AVStream** stream, std::string& error)
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return Fail(error, std::string("no encoder ") + avcodec_get_name(id));
    *out = avcodec_alloc_context3(codec);
    *stream = avformat_new_stream(o.format, nullptr);
    if (!*out || !*stream) return Fail(error, "out of memory");
    return true;
}

// Must come after the caller has filled in size, format and time base, because avcodec_open2 reads
// them and the stream parameters are copied from the opened context.
bool FinishEncoder(Output& o, AVCodecContext* c, AVStream* s, std::string& error)
{
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Containers that want codec headers out of band get the global-header flag, so the encoder
    // puts them in its extradata.
    if (o.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, c->codec, nullptr) < 0) return Fail(error, std::string("cannot open encoder ") + c->codec->name);
    if (avcodec_parameters_from_context(s->codecpar, c) < 0) return Fail(error, "codec parameters");
    s->time_base = c->time_base;
    return true;
}

} // namespace

bool WriteMovie(const std::string& path, const MovieSpec& spec, std::string& error)
{
    // 4:2:2 stores chroma at half width, so the width must be even; the height must be even as
    // well. A zero fps would divide by zero in the sample arithmetic below, and zero frames would
    // make an empty movie.
    if (spec.width < 2 || spec.height < 2 || (spec.width & 1) || (spec.height & 1) || !spec.fps || !spec.frames)
        return Fail(error, "bad movie size or rate");
    av_log_set_level(AV_LOG_ERROR);
    Output o;
    if (avformat_alloc_output_context2(&o.format, nullptr, "matroska", path.c_str()) < 0 || !o.format)
        return Fail(error, "no Matroska muxer");
    // Byte for byte the same file at every build: no random segment id, no version strings.
    o.format->flags |= AVFMT_FLAG_BITEXACT;

    if (!OpenEncoder(o, AV_CODEC_ID_FFV1, &o.video, &o.videoStream, error)) return false;
    o.video->width = int(spec.width);
    o.video->height = int(spec.height);
    o.video->pix_fmt = AV_PIX_FMT_YUV422P;
    o.video->time_base = AVRational{1, int(spec.fps)};
    o.video->framerate = AVRational{int(spec.fps), 1};
    // A keyInterval of 0 is treated as 1, which makes every frame a key frame.
    o.video->gop_size = int(spec.keyInterval ? spec.keyInterval : 1);
    o.video->thread_count = 1;
    o.videoStream->avg_frame_rate = o.video->framerate;
    if (!FinishEncoder(o, o.video, o.videoStream, error)) return false;

    // With a sound rate of 0, no audio stream is made and o.audio stays null, which the sound loop
    // and the final flush both check.
    if (spec.soundRate) {
        if (!OpenEncoder(o, AV_CODEC_ID_FLAC, &o.audio, &o.audioStream, error)) return false;
        o.audio->sample_rate = int(spec.soundRate);
        o.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        av_channel_layout_copy(&o.audio->ch_layout, &mono);
        o.audio->time_base = AVRational{1, int(spec.soundRate)};
        if (!FinishEncoder(o, o.audio, o.audioStream, error)) return false;
    }

    // The file is created only after every encoder has opened, so an unsupported spec leaves no
    // file behind.
    if (avio_open(&o.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot create " + path);
    if (avformat_write_header(o.format, nullptr) < 0) return Fail(error, "cannot write the header");
    o.frame = av_frame_alloc();
    o.packet = av_packet_alloc();
    if (!o.frame || !o.packet) return Fail(error, "out of memory");

    // Sound and pictures in time order, so the file interleaves them closely.
    const uint64_t totalSamples = spec.soundRate ? uint64_t(spec.frames) * spec.soundRate / spec.fps : 0;
    // Uses the encoder's fixed frame size when it reports one, otherwise chunks of 1024 samples.
    const int chunk = o.audio ? (o.audio->frame_size > 0 ? o.audio->frame_size : 1024) : 0;
    uint64_t samplesDone = 0;
    for (uint32_t f = 0; f < spec.frames; ++f) {
        // This is the running sample target through the end of frame f; for the defaults, frame 0
        // needs 144000 * 1 / 180 = 800 samples. Chunks are capped only by the total, not by this
        // target, so the sound may run ahead of the pictures by up to one chunk. With 1024-sample
        // chunks, frame 0 writes 1024 samples and frame 1 (target 1600) brings the count to 2048.
        const uint64_t soundUntil = totalSamples * (f + 1) / spec.frames;
        while (o.audio && samplesDone < soundUntil) {
            const int n = int(std::min<uint64_t>(uint64_t(chunk), totalSamples - samplesDone));
            // The frame is shared between sound and pictures, so it is unreferenced and refilled
            // each time before av_frame_get_buffer allocates new planes.
            av_frame_unref(o.frame);
            o.frame->nb_samples = n;
            o.frame->format = AV_SAMPLE_FMT_S16;
            o.frame->sample_rate = int(spec.soundRate);
            av_channel_layout_copy(&o.frame->ch_layout, &o.audio->ch_layout);
            if (av_frame_get_buffer(o.frame, 0) < 0) return Fail(error, "out of memory");
            int16_t* s = reinterpret_cast<int16_t*>(o.frame->data[0]);
            for (int i = 0; i < n; ++i) {
                // The sample index is converted to seconds, so the tone stays continuous across
                // chunk boundaries.
                const double t = double(samplesDone + uint64_t(i)) / spec.soundRate;
                s[i] = int16_t(std::lround(spec.toneAmplitude * std::sin(2.0 * M_PI * spec.toneHz * t)));
            }
            // Sound timestamps count samples, because the audio time base is 1/sample rate.
            o.frame->pts = int64_t(samplesDone);
            if (!Encode(o, o.audio, o.audioStream, o.frame, error)) return false;
            samplesDone += uint64_t(n);
        }
        av_frame_unref(o.frame);
        o.frame->width = int(spec.width);
        o.frame->height = int(spec.height);
        o.frame->format = AV_PIX_FMT_YUV422P;
        if (av_frame_get_buffer(o.frame, 0) < 0) return Fail(error, "out of memory");
        // Luma is set for every pixel. U and V are set once per pair of columns, from the even
        // column's bar, because the chroma planes are half as wide.
        for (uint32_t y = 0; y < spec.height; ++y) {
            for (uint32_t x = 0; x < spec.width; ++x) {
                const MovieYuv& c = MovieBarColour(MovieBarAt(x, spec.width));
                o.frame->data[0][y * o.frame->linesize[0] + x] = c.y;
                if (!(x & 1)) {
                    o.frame->data[1][y * o.frame->linesize[1] + x / 2] = c.u;
                    o.frame->data[2][y * o.frame->linesize[2] + x / 2] = c.v;
                }
            }
        }
        // Picture timestamps count frames, because the video time base is 1/fps.
        o.frame->pts = int64_t(f);
        if (!Encode(o, o.video, o.videoStream, o.frame, error)) return false;
    }
    // Null frames flush both encoders, so their last packets are written before the trailer.
    if (!Encode(o, o.video, o.videoStream, nullptr, error)) return false;
    if (o.audio && !Encode(o, o.audio, o.audioStream, nullptr, error)) return false;
    if (av_write_trailer(o.format) < 0) return Fail(error, "cannot write the trailer");
    return true;
}

#else

bool WriteMovie(const std::string&, const MovieSpec&, std::string& error)
{
    error = "this build has no FFmpeg";
    return false;
}

#endif

bool WriteSampleMovies(const std::string& moviesDir, std::string& error)
{
    std::error_code ec;
    // The error code is ignored here; if the directory is missing, WriteMovie reports that it
    // cannot create the file.
    std::filesystem::create_directories(moviesDir, ec);
    struct Variant { const char* suffix; uint32_t w, h, fps; };
    const Variant variants[] = {
        {"_PAL60_4x3", 320, 240, 60}, {"_PAL60_16x9", 384, 216, 60},
        {"_PAL50_4x3", 320, 240, 50}, {"_PAL50_16x9", 384, 216, 50},
    };
    for (const Variant& v : variants) {
        MovieSpec spec;
        spec.width = v.w;
        spec.height = v.h;
        spec.fps = v.fps;
        // Each variant lasts three seconds with a key frame every half second, for example 180
        // frames and 30-frame key intervals at 60 fps.
        spec.frames = 3 * v.fps;
        spec.keyInterval = v.fps / 2;
        // For example, moviesDir + "/SampleMovie_PAL60_4x3.bik".
        const std::string path = moviesDir + "/" + SAMPLE_MOVIE + v.suffix + ".bik";
        if (!WriteMovie(path, spec, error)) {
            // The path is prefixed to the error and the loop stops at the first failure; files
            // already written stay on disk.
            error = path + ": " + error;
            return false;
        }
    }
    return true;
}
