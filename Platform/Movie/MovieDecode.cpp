// MovieDecode.cpp: the movie decoder on FFmpeg. The file is read through our own I/O on a
// descriptor opened below the disc root (no FFmpeg protocol ever sees the name), the
// container is probed from its bytes, and an index of the video packets made at open gives
// the frame count and the key frames.
#include "MovieInternal.h"
#include <algorithm>
#include <cstdio>
#include <deque>

#ifdef POMMET_HAVE_FFMPEG
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <unistd.h>

namespace movie {
namespace {

// Size of the read buffer handed to avio_alloc_context; FFmpeg then holds it through avio->buffer,
// which is why the destructor frees it from there.
constexpr int IO_BUFFER = 64 * 1024;
// BuildIndex records at most this many video packets; later ones are still read but left out, so
// the frame count stops at this value.
constexpr u32 MAX_FRAMES = 1u << 22;        // an index larger than this is no movie of ours
// Open rejects a picture wider or taller than this, which bounds the size of the packed picture
// buffer.
constexpr u32 MAX_SIDE = 4096;

// The descriptor and read position shared by ReadPacket and Seek through the opaque pointer given
// to avio_alloc_context; reads use pread, so the descriptor's own offset never matters.
struct FdIo {
    int fd = -1;
    s64 pos = 0;
};

// Reads at io->pos and advances it by the bytes read; zero bytes means end of file (AVERROR_EOF)
// and a failed read is reported as EIO.
int ReadPacket(void* opaque, uint8_t* buf, int size)
{
    FdIo* io = static_cast<FdIo*>(opaque);
    const ssize_t n = pread(io->fd, buf, size_t(size), io->pos);
    if (n < 0) return AVERROR(EIO);
    if (n == 0) return AVERROR_EOF;
    io->pos += n;
    return int(n);
}

// Only moves io->pos, checking nothing against the file. The size is taken afresh on each call, so
// SEEK_END and AVSEEK_SIZE follow the current length. For example, pos 100 with SEEK_CUR and
// offset -40 gives 60; a negative result returns -1 and leaves pos as it was.
int64_t Seek(void* opaque, int64_t offset, int whence)
{
    FdIo* io = static_cast<FdIo*>(opaque);
    const s64 size = lseek(io->fd, 0, SEEK_END);
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return size;
    case SEEK_SET: break;
    case SEEK_CUR: offset += io->pos; break;
    case SEEK_END: offset += size; break;
    default: return -1;
    }
    if (offset < 0) return -1;
    io->pos = offset;
    return offset;
}

// One demuxer feeds both outputs. ReadOne queues video packets for NextVideoFrame and decodes
// audio packets into the sound queue at once. As a result, Decode and TakeSound both advance the
// same file position, and Rewind resets it for both.
class FfmpegDecoder final : public Decoder {
public:
    // Frees the queued packet clones first, then the codec, resampler and format state, and closes
    // the descriptor, which the decoder owns from Open on, even after a failed Open.
    ~FfmpegDecoder() override
    {
        DropQueuedPackets();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        swr_free(&resampler);
        sws_freeContext(scaler);
        avformat_close_input(&format);
        if (avio) av_freep(&avio->buffer);
        avio_context_free(&avio);
        if (io.fd >= 0) close(io.fd);
    }

    // A failure at any step reports and returns false; whatever was built by then is freed by the
    // destructor. Only the video is required: an audio stream that cannot be opened or resampled
    // just leaves the movie silent.
    bool Open(int fd, const char* path)
    {
        io.fd = fd;
        u8* buffer = static_cast<u8*>(av_malloc(IO_BUFFER));
        if (!buffer) return Fail(path, "out of memory");
        avio = avio_alloc_context(buffer, IO_BUFFER, 0, &io, ReadPacket, nullptr, Seek);
        if (!avio) { av_free(buffer); return Fail(path, "out of memory"); }
        format = avformat_alloc_context();
        if (!format) return Fail(path, "out of memory");
        format->pb = avio;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // With no name and custom I/O set, the container type is probed from the bytes ReadPacket
        // returns.
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) return Fail(path, "not a movie container");
        if (avformat_find_stream_info(format, nullptr) < 0) return Fail(path, "no stream information");
        videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0) return Fail(path, "no video");
        if (!OpenCodec(videoIndex, &video)) return Fail(path, "no decoder for its video");
        const AVStream* vs = format->streams[videoIndex];
        if (video->width <= 0 || video->height <= 0 || u32(video->width) > MAX_SIDE || u32(video->height) > MAX_SIDE)
            return Fail(path, "bad picture size");
        info.width = u32(video->width);
        info.height = u32(video->height);
        // Uses the average frame rate, else the stream's base rate, else 60/1. For example,
        // 30000/1001 gives rateNum 30000 and rateDiv 1001.
        AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0) rate = AVRational{60, 1};
        info.rateNum = u32(rate.num);
        info.rateDiv = u32(rate.den);

        // Passing videoIndex as the related stream prefers an audio stream that belongs with the
        // chosen video.
        audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0 && OpenCodec(audioIndex, &audio)) {
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            // Any layout, sample format or rate is converted to mono signed 16-bit at SOUND_RATE,
            // the form TakeSound hands out.
            if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_S16, SOUND_RATE, &audio->ch_layout,
                                    audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(resampler) < 0) {
                swr_free(&resampler);
                avcodec_free_context(&audio);
            }
        } else {
            avcodec_free_context(&audio);
        }
        info.hasSound = audio != nullptr;
        if (!audio) audioIndex = -1;

        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) return Fail(path, "out of memory");
        // BuildIndex reads the whole file once; the Rewind(1) at the end puts the demuxer back at
        // the start.
        if (!BuildIndex()) return Fail(path, "no video frames");
        info.frames = u32(pts.size());
        picture.assign(size_t(PicturePitch()) * info.height, 0);
        // Black until the first decode.
        for (size_t i = 0; i < picture.size(); i += 2) picture[i] = 16, picture[i + 1] = 128;
        return Rewind(1);
    }

    // Only target == decoded + 1 continues in sequence; any other target, the current frame
    // included, seeks to its key frame and decodes forward. For example, with decoded 10, key
    // frame 30 and target 40, Rewind(30) sets decoded to 29 and frames 30 to 40 are decoded.
    bool Decode(u32 target) override
    {
        if (target < 1 || target > info.frames) return false;
        if (target != decoded + 1 && !Rewind(KeyFrameAtOrBefore(target))) return false;
        while (decoded < target) {
            if (!NextVideoFrame()) return false;
        }
        return true;
    }

    // Scans back from the clamped frame; since BuildIndex sets key[0], the scan always ends by
    // frame 1.
    u32 KeyFrameAtOrBefore(u32 f) const override
    {
        if (info.frames == 0) return 1;
        f = std::clamp<u32>(f, 1, info.frames);
        for (u32 i = f; i >= 1; --i)
            if (key[i - 1]) return i;
        return 1;
    }

    void RestartSound(u32 f) override
    {
        sound.clear();
        soundEnded = false;
        if (!audio) return;
        // The sample index where frame f starts. For example, f = 31 at 30/1 is one second, so
        // dropUntil is SOUND_RATE.
        const double seconds = double(std::clamp<u32>(f, 1, std::max<u32>(info.frames, 1)) - 1) * info.rateDiv / info.rateNum;
        dropUntil = s64(seconds * SOUND_RATE + 0.5);
        nextSample = -1;
        // The sound of the frames read ahead since the last seek is gone with the queue: read
        // the file again from that frame's key frame.
        Rewind(KeyFrameAtOrBefore(f));
    }

    // Reads packets until count samples are queued or the file ends, so this also queues video
    // packets. It may return fewer than count at the end, and 0 with no audio; samples are
    // appended to out, not replacing it.
    u32 TakeSound(u32 count, std::vector<s16>& out) override
    {
        if (!audio) return 0;
        while (sound.size() < count && !soundEnded) {
            if (!ReadOne()) soundEnded = true;
        }
        const u32 n = u32(std::min<size_t>(count, sound.size()));
        out.insert(out.end(), sound.begin(), sound.begin() + n);
        sound.erase(sound.begin(), sound.begin() + n);
        return n;
    }

private:
    void DropQueuedPackets()
    {
        for (AVPacket* p : videoPackets) av_packet_free(&p);
        videoPackets.clear();
    }

    bool Fail(const char* path, const char* why)
    {
        std::fprintf(stderr, "BinkOpen : %s: %s\n", path, why);
        return false;
    }

    // Single-threaded decoding; on failure the context is freed and *out is left null, which Open
    // relies on.
    bool OpenCodec(int index, AVCodecContext** out)
    {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return false;
        *out = avcodec_alloc_context3(codec);
        if (!*out) return false;
        (*out)->thread_count = 1;
        if (avcodec_parameters_to_context(*out, par) < 0 || avcodec_open2(*out, codec, nullptr) < 0) {
            avcodec_free_context(out);
            return false;
        }
        return true;
    }

    // Every video packet's time and key flag, in presentation order.
    bool BuildIndex()
    {
        // Pairs of time and key flag. A packet without pts or dts gets its position as its time.
        // The stable sort by time turns decode order into presentation order: times 0, 2, 1 become
        // frames 1, 2, 3, the ranks NextVideoFrame looks up.
        std::vector<std::pair<s64, bool>> entries;
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == videoIndex && entries.size() < MAX_FRAMES) {
                const s64 t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                entries.emplace_back(t == AV_NOPTS_VALUE ? s64(entries.size()) : t, (packet->flags & AV_PKT_FLAG_KEY) != 0);
            }
            av_packet_unref(packet);
        }
        if (entries.empty()) return false;
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& e : entries) {
            pts.push_back(e.first);
            key.push_back(e.second);
        }
        key[0] = true;                      // decoding always starts somewhere
        return true;
    }

    // Back to frame f's key frame `from`: the decoders flushed, the demuxer there.
    bool Rewind(u32 from)
    {
        // Queued packets belong to the old position and are dropped. If seeking to the key frame's
        // time fails, a byte seek to the file's start is tried. decoded becomes from - 1, so
        // frames without a matching time are numbered from there.
        from = std::clamp<u32>(from, 1, info.frames);
        DropQueuedPackets();
        if (av_seek_frame(format, videoIndex, pts[from - 1], AVSEEK_FLAG_BACKWARD) < 0 &&
            avformat_seek_file(format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0)
            return false;
        avcodec_flush_buffers(video);
        if (audio) avcodec_flush_buffers(audio);
        videoEnded = false;
        demuxEnded = false;
        decoded = from - 1;
        // Frames before `from` that the seek lands on are decoded and dropped by number.
        skipBefore = from;
        return true;
    }

    // One packet from the file into the video queue or the sound; false at its end.
    bool ReadOne()
    {
        // At the end of the file, a null packet drains the audio decoder so its last samples still
        // reach the queue.
        if (demuxEnded) return false;
        if (av_read_frame(format, packet) < 0) {
            demuxEnded = true;
            if (audio) DecodeSound(nullptr);
            return false;
        }
        if (packet->stream_index == videoIndex) {
            // The clone stays queued until NextVideoFrame sends and frees it, or DropQueuedPackets
            // frees it.
            videoPackets.push_back(av_packet_clone(packet));
        } else if (packet->stream_index == audioIndex) {
            DecodeSound(packet);
        }
        av_packet_unref(packet);
        return true;
    }

    void DecodeSound(const AVPacket* p)
    {
        if (avcodec_send_packet(audio, p) < 0) return;
        AVFrame* f = av_frame_alloc();
        if (!f) return;
        while (avcodec_receive_frame(audio, f) >= 0) {
            // Room for every sample the resampler may return, including those it still holds.
            const int room = swr_get_out_samples(resampler, f->nb_samples);
            if (room <= 0) { av_frame_unref(f); continue; }
            std::vector<s16> chunk(static_cast<size_t>(room));
            u8* outPlanes[1] = {reinterpret_cast<u8*>(chunk.data())};
            const int n = swr_convert(resampler, outPlanes, room, const_cast<const u8**>(f->extended_data), f->nb_samples);
            if (n > 0) {
                chunk.resize(size_t(n));
                // The start comes from the frame's time rescaled to samples, else it follows the
                // previous chunk, else (nextSample -1) it is taken as dropUntil. Samples before
                // dropUntil are cut: with dropUntil 1000 and 256 samples starting at 900, 100 are
                // cut and nextSample becomes 1156.
                s64 start = nextSample;
                if (f->pts != AV_NOPTS_VALUE) {
                    const AVRational tb = format->streams[audioIndex]->time_base;
                    start = av_rescale_q(f->pts, tb, AVRational{1, int(SOUND_RATE)});
                }
                if (start < 0) start = dropUntil;
                size_t cut = 0;
                if (start < dropUntil) cut = size_t(std::min<s64>(dropUntil - start, s64(chunk.size())));
                sound.insert(sound.end(), chunk.begin() + long(cut), chunk.end());
                nextSample = start + s64(chunk.size());
            }
            av_frame_unref(f);
        }
        av_frame_free(&f);
    }

    bool NextVideoFrame()
    {
        for (;;) {
            const int r = avcodec_receive_frame(video, frame);
            if (r >= 0) {
                // The frame number is the rank of an exact time match in pts, else the next in
                // sequence. Frames below skipBefore are the ones a seek lands on before the key
                // frame; they are decoded and dropped.
                u32 number = decoded + 1;
                const s64 t = frame->best_effort_timestamp;
                if (t != AV_NOPTS_VALUE) {
                    const auto it = std::lower_bound(pts.begin(), pts.end(), t);
                    if (it != pts.end() && *it == t) number = u32(it - pts.begin()) + 1;
                }
                const bool keep = number >= skipBefore;
                if (keep) {
                    decoded = number;
                    Pack();
                }
                av_frame_unref(frame);
                if (keep) return true;
                continue;
            }
            if (r == AVERROR_EOF || videoEnded) return false;
            // With no packet queued, one more is read; when the file has ended, a null packet
            // drains the video decoder and its AVERROR_EOF ends the loop.
            if (videoPackets.empty() && !ReadOne()) {
                videoEnded = true;
                avcodec_send_packet(video, nullptr);
                continue;
            }
            // The packet just read may have been audio, which leaves the queue empty.
            if (videoPackets.empty()) continue;
            AVPacket* p = videoPackets.front();
            videoPackets.pop_front();
            avcodec_send_packet(video, p);
            av_packet_free(&p);
        }
    }

    // The decoded picture into the packed Y0 U Y1 V layout.
    void Pack()
    {
        const int w = int(info.width), h = int(info.height);
        // A frame of another size is not packed; the picture keeps its previous content.
        if (frame->width != w || frame->height != h) return;
        // The cached context is reused while the input format stays the same; at equal size it
        // only converts to the packed layout.
        scaler = sws_getCachedContext(scaler, w, h, AVPixelFormat(frame->format), w, h, AV_PIX_FMT_YUYV422,
                                      SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler) return;
        u8* dst[1] = {picture.data()};
        const int pitch[1] = {int(PicturePitch())};
        sws_scale(scaler, frame->data, frame->linesize, 0, h, dst, pitch);
        hasPicture = true;
    }

    // avio holds a pointer to io, so the decoder must stay where it was created.
    FdIo io;
    AVIOContext* avio = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwrContext* resampler = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int videoIndex = -1, audioIndex = -1;
    std::vector<s64> pts;
    std::vector<bool> key;
    std::deque<AVPacket*> videoPackets;
    std::deque<s16> sound;
    // decoded is the last frame delivered (0 none); skipBefore is the first frame Rewind wants
    // kept.
    u32 decoded = 0, skipBefore = 1;
    bool videoEnded = false, demuxEnded = false, soundEnded = false;
    // Sound positions in samples at SOUND_RATE; nextSample -1 means unknown.
    s64 dropUntil = 0, nextSample = -1;
};

} // namespace

// Takes ownership of fd: on failure, deleting the decoder closes it.
Decoder* OpenDecoder(int fd, const char* path)
{
    FfmpegDecoder* d = new FfmpegDecoder();
    if (!d->Open(fd, path)) {
        delete d;
        return nullptr;
    }
    return d;
}

} // namespace movie

#else

#include <unistd.h>

namespace movie {
// Without FFmpeg, every open closes the descriptor, reports and returns null.
Decoder* OpenDecoder(int fd, const char* path)
{
    close(fd);
    std::fprintf(stderr, "BinkOpen : %s: this build has no FFmpeg\n", path);
    return nullptr;
}
} // namespace movie

#endif
