// SPDX-License-Identifier: GPL-3.0-or-later
// Video files read through libavformat, DVB subtitles decoded by libavcodec:
// the film reader module (ostrel_media.so), which platform/media_loading
// loads the first time a run probes or reads a film. Its functions are
// those of platform/media_container.h, given as one table (media_module.h).
#include "platform/media_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>


namespace ostrel::platform::film {
namespace {

constexpr AVRational Ticks{1, 90000};
constexpr std::int64_t TicksPerMs = 90;
constexpr std::int64_t TicksPerSecond = 90000;
// The containers read, by the names of their demuxers.
constexpr const char* Demuxers = "matroska,webm,mov,mp4,m4a,3gp,3g2,mj2,mpegts,mpeg";
// What the format probe looks at: enough packets of a transport stream.
constexpr std::size_t FirstProbeBytes = 2048;
constexpr int MemoryBufferBytes = 64 * 1024;
constexpr int DvbFrameWidth = 720;
constexpr int DvbFrameHeight = 576;
// A DVB page's time-out past which a screen is taken to stay until the next.
constexpr std::uint32_t NoEnd = std::numeric_limits<std::uint32_t>::max();

// The library's messages of the file being read on this thread, when they
// are being gathered.
thread_local std::vector<std::string>* gatheredMessages = nullptr;

// Keeps the errors, and the warning of a file that ends inside an element
// (Matroska's "File ended prematurely"); prints nothing.
void GatherMessage(void* /*context*/, int level, const char* format, va_list arguments) {
    if (gatheredMessages == nullptr || level > AV_LOG_WARNING) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '.' || message.back() == ' '))
        message.pop_back();
    if (level > AV_LOG_ERROR && message.find("prematurely") == std::string::npos) return;
    if (!message.empty() && gatheredMessages->size() < 16) gatheredMessages->push_back(message);
}

void SilenceLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_WARNING);
        av_log_set_callback(GatherMessage);
    });
}

// Gathers the library's messages while it lives.
struct MessageScope {
    std::vector<std::string> messages;
    std::vector<std::string>* before = gatheredMessages;
    MessageScope() { gatheredMessages = &messages; }
    ~MessageScope() { gatheredMessages = before; }
    MessageScope(const MessageScope&) = delete;
    MessageScope& operator=(const MessageScope&) = delete;
};

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool IsReadDemuxer(const char* name) {
    if (name == nullptr) return false;
    const std::string names = name;
    const std::string accepted = std::string(",") + Demuxers + ",";
    std::size_t from = 0;
    while (from <= names.size()) {
        const std::size_t comma = std::min(names.find(',', from), names.size());
        if (accepted.find("," + names.substr(from, comma - from) + ",") != std::string::npos) return true;
        from = comma + 1;
    }
    return false;
}

MediaTrackKind KindOf(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_DVD_SUBTITLE: return MediaTrackKind::Dvd;
    case AV_CODEC_ID_HDMV_PGS_SUBTITLE: return MediaTrackKind::Pgs;
    case AV_CODEC_ID_DVB_SUBTITLE: return MediaTrackKind::Dvb;
    default: break;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    if (descriptor != nullptr && (descriptor->props & AV_CODEC_PROP_TEXT_SUB) != 0) return MediaTrackKind::Text;
    return MediaTrackKind::Other;
}

bool IsPicture(MediaTrackKind kind) {
    return kind == MediaTrackKind::Dvd || kind == MediaTrackKind::Pgs || kind == MediaTrackKind::Dvb;
}

std::string Tag(const AVDictionary* metadata, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr && entry->value != nullptr ? entry->value : "";
}

MediaTrack DescribeTrack(const AVStream* stream, bool transportStream) {
    const AVCodecParameters* parameters = stream->codecpar;
    MediaTrack track;
    track.id = stream->index;
    if (transportStream) track.pid = stream->id;
    track.kind = KindOf(parameters->codec_id);
    track.codec = avcodec_get_name(parameters->codec_id);
    track.language = Tag(stream->metadata, "language");
    if (track.language == "und") track.language.clear();
    track.title = Tag(stream->metadata, "title");
    track.forced = (stream->disposition & AV_DISPOSITION_FORCED) != 0;
    track.isDefault = (stream->disposition & AV_DISPOSITION_DEFAULT) != 0;
    if (parameters->extradata != nullptr && parameters->extradata_size > 0)
        track.extradata.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
    track.width = parameters->width;
    track.height = parameters->height;
    return track;
}

// The bytes a custom reader gives libavformat: the caller's source, and
// where in it the reading is.
struct CustomSource {
    MediaByteSource source;
    std::int64_t position = 0;
};

int ReadCustom(void* opaque, std::uint8_t* buffer, int size) {
    auto* custom = static_cast<CustomSource*>(opaque);
    const std::int64_t count = custom->source.read(buffer, size);
    if (count < 0) return AVERROR(EIO);
    if (count == 0) return AVERROR_EOF;
    custom->position += count;
    return static_cast<int>(count);
}

std::int64_t SeekCustom(void* opaque, std::int64_t offset, int whence) {
    auto* custom = static_cast<CustomSource*>(opaque);
    const std::int64_t size = custom->source.size;
    if ((whence & AVSEEK_SIZE) != 0) return size;
    std::int64_t position = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) position = custom->position + offset;
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END) position = size + offset;
    if (position < 0) return AVERROR(EINVAL);
    position = std::min(position, size);
    if (!custom->source.seek(position)) return AVERROR(EIO);
    custom->position = position;
    return position;
}

// A source over bytes in memory.
MediaByteSource MemorySource(std::span<const std::uint8_t> bytes) {
    auto position = std::make_shared<std::int64_t>(0);
    MediaByteSource source;
    source.size = static_cast<std::int64_t>(bytes.size());
    source.read = [bytes, position](std::uint8_t* buffer, std::int64_t size) {
        const std::int64_t count = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()) - *position, size);
        if (count <= 0) return std::int64_t{0};
        std::memcpy(buffer, bytes.data() + *position, static_cast<std::size_t>(count));
        *position += count;
        return count;
    };
    source.seek = [position](std::int64_t to) {
        *position = to;
        return true;
    };
    return source;
}

struct ContextCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct IoCloser {
    void operator()(AVIOContext* io) const {
        if (io == nullptr) return;
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Context = std::unique_ptr<AVFormatContext, ContextCloser>;

// An opened file: the context, and for bytes in memory their reader (freed
// after the context, which reads through it).
struct Opened {
    std::unique_ptr<CustomSource> custom;
    std::unique_ptr<AVIOContext, IoCloser> io;
    Context context;
    std::string problem;
};

// Opens with libavformat, taking only the containers read and, for a path,
// only the file protocol.
Opened Open(const std::string* path, MediaByteSource source) {
    SilenceLibraries();
    Opened opened;
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) {
        opened.problem = "out of memory";
        return opened;
    }
    context->format_whitelist = av_strdup(Demuxers);
    AVDictionary* options = nullptr;
    std::string url;
    if (path != nullptr) {
        context->protocol_whitelist = av_strdup("file");
        url = "file:" + *path;
    } else {
        opened.custom = std::make_unique<CustomSource>(CustomSource{std::move(source), 0});
        auto* buffer = static_cast<unsigned char*>(av_malloc(MemoryBufferBytes));
        AVIOContext* io = buffer == nullptr ? nullptr
                                            : avio_alloc_context(buffer, MemoryBufferBytes, 0, opened.custom.get(),
                                                                 ReadCustom, nullptr, SeekCustom);
        if (io == nullptr) {
            av_free(buffer);
            avformat_free_context(context);
            opened.problem = "out of memory";
            return opened;
        }
        opened.io.reset(io);
        context->pb = io;
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
    }
    const int status = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0) {
        opened.problem = ErrorText(status);
        return opened;  // avformat_open_input freed the context
    }
    opened.context.reset(context);
    if (!IsReadDemuxer(context->iformat->name)) {
        opened.problem = "not a video file of a kind read";
        opened.context.reset();
    }
    return opened;
}

// A DVB track's decoder.
struct DvbDecoder {
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    bool failed = false;
};

bool OpenDvbDecoder(const AVStream* stream, DvbDecoder* decoder) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVB_SUBTITLE);
    if (codec == nullptr) return false;
    decoder->codec.reset(avcodec_alloc_context3(codec));
    if (decoder->codec == nullptr) return false;
    if (avcodec_parameters_to_context(decoder->codec.get(), stream->codecpar) < 0) return false;
    decoder->codec->pkt_timebase = stream->time_base;
    return avcodec_open2(decoder->codec.get(), codec, nullptr) >= 0;
}

MediaPicture PictureOf(const AVSubtitle& subtitle) {
    MediaPicture picture;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect == nullptr || rect->type != SUBTITLE_BITMAP || rect->w <= 0 || rect->h <= 0 ||
            rect->data[0] == nullptr || rect->data[1] == nullptr)
            continue;
        MediaPictureArea area;
        area.x = rect->x;
        area.y = rect->y;
        area.width = rect->w;
        area.height = rect->h;
        area.indices.resize(static_cast<std::size_t>(rect->w) * static_cast<std::size_t>(rect->h));
        for (int y = 0; y < rect->h; ++y)
            std::memcpy(area.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rect->w),
                        rect->data[0] + static_cast<std::ptrdiff_t>(y) * rect->linesize[0],
                        static_cast<std::size_t>(rect->w));
        const int colours = std::clamp(rect->nb_colors, 0, 256);
        area.palette.assign(256, 0);
        std::memcpy(area.palette.data(), rect->data[1], static_cast<std::size_t>(colours) * sizeof(std::uint32_t));
        picture.areas.push_back(std::move(area));
    }
    return picture;
}

std::string TimeText(std::int64_t ticks) {
    if (ticks < 0) ticks = 0;
    const std::int64_t ms = ticks / TicksPerMs;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                  static_cast<long long>(ms % 1000));
    return text;
}

// Per stream of the file while it is read.
struct StreamState {
    int track = -1;                 // its subtitle track, -1 for another stream
    bool read = false;              // its packets are counted, and a picture track's kept
    std::int64_t first = AV_NOPTS_VALUE;  // its first time stamp, in ticks as read
    int wrapBits = 64;
    DvbDecoder dvb;
};

// The start of the file as a player counts it, as libavformat reckons its
// start time: the earliest first time stamp of the streams that are not
// subtitles, unless a subtitle starts less than a second before them. A
// file of subtitles alone starts at its first subtitle where its clock
// starts anywhere (a transport or program stream's 33-bit clock), else at 0.
std::int64_t FileStart(const AVFormatContext& context, const std::vector<StreamState>& states) {
    constexpr std::int64_t None = std::numeric_limits<std::int64_t>::max();
    std::int64_t media = None;
    std::int64_t text = None;
    bool wrapping = false;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].first == AV_NOPTS_VALUE) continue;
        const AVMediaType type = context.streams[i]->codecpar->codec_type;
        const bool isText = type == AVMEDIA_TYPE_SUBTITLE || type == AVMEDIA_TYPE_DATA;
        std::int64_t& start = isText ? text : media;
        start = std::min(start, states[i].first);
        if (isText && states[i].wrapBits < 63) wrapping = true;
    }
    if (media == None) return wrapping && text != None ? text : 0;
    if (text != None && media > text && media - text < TicksPerSecond) return text;
    return media;
}

// A time read as ticks from the file's start; on a clock of fewer than 64
// bits, counted forward across its wrap.
// A time a little before the start (a packet stamped before the first) is
// the start: on a wrapping clock, what lies in the later half of its period
// counts as before.
std::int64_t FromStart(std::int64_t ticks, std::int64_t start, int wrapBits) {
    std::int64_t time = ticks - start;
    if (wrapBits > 0 && wrapBits < 63) {
        const std::int64_t period = std::int64_t{1} << wrapBits;
        time %= period;
        if (time < 0) time += period;
        if (time >= period / 2) time = 0;
    }
    return std::max<std::int64_t>(time, 0);
}

std::int64_t ToTicks(std::int64_t value, AVRational base) {
    return value == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(value, base, Ticks);
}

// A file being read: what is known of it, per stream what is known so far,
// and the DVB packets that could not be decoded.
struct Undecoded {
    int stream;
    std::int64_t time;
    std::int64_t position;
};
struct Reading {
    AVFormatContext* context = nullptr;
    const std::function<bool(const MediaTrack&)>* wanted = nullptr;
    bool untilFirstPicture = false;
    bool* sawPicture = nullptr;
    MediaContents contents;
    std::vector<StreamState> states;
    std::vector<Undecoded> undecoded;
};

void TakeNewStreams(Reading* reading) {
    AVFormatContext* context = reading->context;
    MediaContents& contents = reading->contents;
    for (unsigned i = static_cast<unsigned>(reading->states.size()); i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        StreamState state;
        state.wrapBits = stream->pts_wrap_bits;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            state.track = static_cast<int>(contents.tracks.size());
            contents.tracks.push_back(DescribeTrack(stream, contents.format == "mpegts"));
            contents.data.emplace_back();
            const MediaTrack& track = contents.tracks.back();
            state.read = !*reading->wanted || (*reading->wanted)(track);
            if (state.read && track.kind == MediaTrackKind::Dvb) {
                state.dvb.failed = !OpenDvbDecoder(stream, &state.dvb);
                if (state.dvb.failed)
                    contents.problems.push_back("cannot decode the DVB subtitles of track " + std::to_string(i));
            }
            if (reading->untilFirstPicture && IsPicture(track.kind)) *reading->sawPicture = true;
        }
        reading->states.push_back(std::move(state));
    }
}

// Starts reading the opened file: its subtitle tracks.
void Begin(const Opened& opened, Reading* reading) {
    AVFormatContext* context = opened.context.get();
    reading->context = context;
    reading->contents.opened = true;
    reading->contents.format = context->iformat->name;
    if (context->pb != nullptr) reading->contents.fileSize = avio_size(context->pb);
    TakeNewStreams(reading);
}

// Takes a packet read: a first time stamp, and a read track's packet (a
// DVB track's decoded). The packet is left unreferenced.
void TakePacket(AVPacket* packet, Reading* reading) {
    AVFormatContext* context = reading->context;
    MediaContents& contents = reading->contents;
    if (packet->stream_index < 0 || static_cast<std::size_t>(packet->stream_index) >= reading->states.size()) {
        av_packet_unref(packet);
        return;
    }
    AVStream* stream = context->streams[packet->stream_index];
    StreamState& state = reading->states[static_cast<std::size_t>(packet->stream_index)];
    const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const std::int64_t ticks = ToTicks(stamp, stream->time_base);
    if (state.first == AV_NOPTS_VALUE && ticks != AV_NOPTS_VALUE) state.first = ticks;
    if (state.track < 0 || !state.read) {
        // Its first time stamp is all that is wanted of it.
        if (state.first != AV_NOPTS_VALUE) stream->discard = AVDISCARD_ALL;
        av_packet_unref(packet);
        return;
    }
    MediaTrackData& data = contents.data[static_cast<std::size_t>(state.track)];
    ++data.packetCount;
    if (IsPicture(contents.tracks[static_cast<std::size_t>(state.track)].kind)) {
        MediaPacket kept;
        kept.time = ticks == AV_NOPTS_VALUE ? (data.packets.empty() ? 0 : data.packets.back().time) : ticks;
        kept.duration = packet->duration > 0 ? ToTicks(packet->duration, stream->time_base) : 0;
        kept.position = packet->pos;
        kept.corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        if (contents.tracks[static_cast<std::size_t>(state.track)].kind == MediaTrackKind::Dvb) {
            if (!state.dvb.failed) {
                AVSubtitle subtitle{};
                int got = 0;
                const int decoded = avcodec_decode_subtitle2(state.dvb.codec.get(), &subtitle, &got, packet);
                if (decoded < 0) {
                    reading->undecoded.push_back({packet->stream_index, kept.time, kept.position});
                } else if (got != 0) {
                    MediaPicture picture = PictureOf(subtitle);
                    picture.time = kept.time + std::int64_t{subtitle.start_display_time} * TicksPerMs;
                    if (subtitle.end_display_time != NoEnd && subtitle.end_display_time > subtitle.start_display_time)
                        picture.end = kept.time + std::int64_t{subtitle.end_display_time} * TicksPerMs;
                    picture.position = kept.position;
                    data.pictures.push_back(std::move(picture));
                    avsubtitle_free(&subtitle);
                }
                if (state.dvb.codec->width > 0 && state.dvb.codec->height > 0) {
                    data.frameWidth = state.dvb.codec->width;
                    data.frameHeight = state.dvb.codec->height;
                }
            }
        } else {
            kept.bytes.assign(packet->data, packet->data + packet->size);
            data.packets.push_back(std::move(kept));
        }
    }
    av_packet_unref(packet);
}

// Ends the reading: times from the file's start, and what the library said
// of damage.
MediaContents Finish(const std::vector<std::string>& messages, Reading* reading) {
    MediaContents& contents = reading->contents;
    const std::vector<StreamState>& states = reading->states;
    const std::int64_t start = FileStart(*reading->context, states);
    contents.start = start;
    if (!messages.empty()) {
        std::string ends;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i].track < 0 || !states[i].read ||
                !IsPicture(contents.tracks[static_cast<std::size_t>(states[i].track)].kind))
                continue;
            const MediaTrackData& data = contents.data[static_cast<std::size_t>(states[i].track)];
            std::int64_t last = -1;
            for (const MediaPacket& kept : data.packets) last = std::max(last, kept.time);
            for (const MediaPicture& picture : data.pictures) last = std::max(last, picture.time);
            ends += std::string(ends.empty() ? "" : ", ") + "track " + std::to_string(i) +
                    (last < 0 ? std::string(" holds nothing") : " ends at " + TimeText(FromStart(last, start, states[i].wrapBits)));
        }
        std::string said;
        for (const std::string& message : messages) said += (said.empty() ? "" : "; ") + message;
        contents.problems.push_back("damaged (" + said + ")" + (ends.empty() ? std::string() : ": " + ends));
    }
    for (const Undecoded& bad : reading->undecoded)
        contents.problems.push_back("cannot decode the DVB subtitle of track " + std::to_string(bad.stream) + " at " +
                                    TimeText(FromStart(bad.time, start, states[bad.stream].wrapBits)) + " (byte " +
                                    std::to_string(std::max<std::int64_t>(bad.position, 0)) + ")");
    for (const StreamState& state : states) {
        if (state.track < 0) continue;
        MediaTrackData& data = contents.data[static_cast<std::size_t>(state.track)];
        for (MediaPacket& kept : data.packets) kept.time = FromStart(kept.time, start, state.wrapBits);
        for (MediaPicture& picture : data.pictures) {
            const std::int64_t shown = picture.end < 0 ? -1 : picture.end - picture.time;
            picture.time = FromStart(picture.time, start, state.wrapBits);
            if (shown >= 0) picture.end = picture.time + shown;
        }
        if (contents.tracks[static_cast<std::size_t>(state.track)].kind == MediaTrackKind::Dvb &&
            data.frameWidth == 0) {
            data.frameWidth = DvbFrameWidth;
            data.frameHeight = DvbFrameHeight;
        }
    }
    return std::move(contents);
}

// Reads the whole file, packet after packet (or, with untilFirstPicture,
// until a picture track is known).
MediaContents ReadWhole(Opened opened, const std::function<bool(const MediaTrack&)>& wanted, bool untilFirstPicture,
                        bool* sawPicture) {
    MessageScope scope;
    if (opened.context == nullptr) {
        MediaContents contents;
        contents.problems.push_back(opened.problem);
        return contents;
    }
    Reading reading;
    reading.wanted = &wanted;
    reading.untilFirstPicture = untilFirstPicture;
    reading.sawPicture = sawPicture;
    Begin(opened, &reading);
    AVFormatContext* context = reading.context;
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    while (packet != nullptr && !(untilFirstPicture && *sawPicture)) {
        const int status = av_read_frame(context, packet.get());
        TakeNewStreams(&reading);
        if (status < 0) {
            if (status != AVERROR_EOF) {
                const std::int64_t at = context->pb != nullptr ? avio_tell(context->pb) : -1;
                reading.contents.problems.push_back("cannot read past byte " +
                                                    std::to_string(std::max<std::int64_t>(at, 0)) + ": " +
                                                    ErrorText(status));
            }
            break;
        }
        TakePacket(packet.get(), &reading);
    }
    return Finish(scope.messages, &reading);
}

// --- Reading by the index ---------------------------------------------------
//
// mkvmerge writes a cue entry for every subtitle block, and the Matroska
// demuxer takes the cues into each stream's index: where a read track's
// index lists as many entries as the track's statistics say it has blocks,
// each of them can be sought and read alone, and the video between them is
// never read. A track whose index falls short (no cues, no statistics, two
// blocks at one time, a packet found that is not listed) has the file read
// whole instead, as has any file the library reports damage in.

// The number of blocks mkvmerge's statistics give the stream; -1 for none.
std::int64_t StatedBlockCount(const AVStream* stream) {
    const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "NUMBER_OF_FRAMES", nullptr, 0);
    if (entry == nullptr) entry = av_dict_get(stream->metadata, "NUMBER_OF_FRAMES-", nullptr, AV_DICT_IGNORE_SUFFIX);
    if (entry == nullptr || entry->value == nullptr || *entry->value == '\0') return -1;
    std::int64_t count = 0;
    for (const char* c = entry->value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || count > (std::int64_t{1} << 40)) return -1;
        count = count * 10 + (*c - '0');
    }
    return count;
}

// A block the index lists: its stream, its time (in the stream's time
// base) and the position of its cluster.
struct Listed {
    int stream = 0;
    std::int64_t timestamp = 0;
    std::int64_t cluster = 0;
    std::size_t rank = 0;  // its place in its stream's index
    bool seen = false;
};

enum class IndexRead { NotTried, Done, Failed };

// Reads the listed blocks of a Matroska file by its index; NotTried leaves
// the opened file untouched, Failed asks for the whole file to be read.
IndexRead ReadByIndex(Opened* opened, const std::function<bool(const MediaTrack&)>& wanted, MediaContents* out) {
    AVFormatContext* context = opened->context.get();
    if (context == nullptr || context->pb == nullptr || (context->pb->seekable & AVIO_SEEKABLE_NORMAL) == 0 ||
        std::strncmp(context->iformat->name, "matroska", 8) != 0)
        return IndexRead::NotTried;
    // Every stream one whose first time stamp the reading can wait for, or
    // a subtitle track with statistics (a track not read gives its first
    // time stamp from its index).
    std::vector<int> read;
    std::vector<int> subtitles;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_SUBTITLE) {
            const MediaTrack track = DescribeTrack(stream, std::strcmp(context->iformat->name, "mpegts") == 0);
            if (track.kind == MediaTrackKind::Dvb || StatedBlockCount(stream) <= 0) return IndexRead::NotTried;
            subtitles.push_back(static_cast<int>(i));
            if (!wanted || wanted(track)) read.push_back(static_cast<int>(i));
        } else if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_ATTACHMENT) {
            return IndexRead::NotTried;
        }
    }
    if (read.empty()) return IndexRead::NotTried;

    MessageScope scope;
    Reading reading;
    reading.wanted = &wanted;
    Begin(*opened, &reading);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (packet == nullptr) return IndexRead::Failed;
    // First the first time stamp of each video and audio stream, from the
    // file's start, with the subtitle tracks left for their index.
    const auto waiting = [&] {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            const AVMediaType type = stream->codecpar->codec_type;
            if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) &&
                (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0 && reading.states[i].first == AV_NOPTS_VALUE)
                return true;
        }
        return false;
    };
    for (unsigned i = 0; i < context->nb_streams; ++i)
        if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) context->streams[i]->discard = AVDISCARD_ALL;
    while (waiting()) {
        if (av_read_frame(context, packet.get()) < 0 || context->nb_streams != reading.states.size())
            return IndexRead::Failed;
        TakePacket(packet.get(), &reading);
    }
    for (const int i : read) context->streams[i]->discard = AVDISCARD_DEFAULT;
    // Seeking loads the cues into the index.
    if (av_seek_frame(context, read.front(), std::numeric_limits<std::int64_t>::min(), AVSEEK_FLAG_ANY) < 0)
        return IndexRead::Failed;
    // Each track's index: as many entries as it has blocks, one time each,
    // in the order of the file.
    std::vector<Listed> listed;
    for (const int i : subtitles) {
        AVStream* stream = context->streams[i];
        const int count = avformat_index_get_entries_count(stream);
        if (count <= 0 || count != StatedBlockCount(stream)) return IndexRead::Failed;
        std::vector<Listed> entries;
        for (int k = 0; k < count; ++k) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, k);
            if (entry == nullptr || entry->pos < 0 ||
                (k > 0 && (entry->timestamp <= entries.back().timestamp || entry->pos < entries.back().cluster)))
                return IndexRead::Failed;
            entries.push_back(Listed{i, entry->timestamp, entry->pos, static_cast<std::size_t>(k), false});
        }
        if (std::find(read.begin(), read.end(), i) == read.end()) {
            reading.states[static_cast<std::size_t>(i)].first = ToTicks(entries.front().timestamp, stream->time_base);
            continue;
        }
        listed.insert(listed.end(), entries.begin(), entries.end());
    }
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return a.cluster != b.cluster ? a.cluster < b.cluster : a.timestamp < b.timestamp;
    });
    const auto find = [&](int stream, std::int64_t timestamp) {
        return std::find_if(listed.begin(), listed.end(),
                            [&](const Listed& l) { return l.stream == stream && l.timestamp == timestamp; });
    };
    std::int64_t cluster = -1;  // where the last seek went
    for (Listed& target : listed) {
        if (target.seen) continue;
        if (target.cluster != cluster) {
            // The library's seek to a stream's last entry reads on to the
            // file's end for entries after it: the one before is sought.
            AVStream* stream = context->streams[target.stream];
            const int count = avformat_index_get_entries_count(stream);
            const std::size_t k = target.rank + 1 == static_cast<std::size_t>(count) && count > 1 ? target.rank - 1 : target.rank;
            // (The entry is copied: seeking and reading may move the index.)
            const AVIndexEntry* entry = avformat_index_get_entry(stream, static_cast<int>(k));
            if (entry == nullptr) return IndexRead::Failed;
            const std::int64_t timestamp = entry->timestamp;
            const std::int64_t position = entry->pos;
            if (av_seek_frame(context, target.stream, timestamp, AVSEEK_FLAG_ANY) < 0) return IndexRead::Failed;
            cluster = position;
        }
        while (!target.seen) {
            if (av_read_frame(context, packet.get()) < 0 || context->nb_streams != reading.states.size())
                return IndexRead::Failed;
            const AVStream* stream = context->streams[packet->stream_index];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
                av_packet_unref(packet.get());
                continue;
            }
            const std::int64_t stamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const auto found = find(packet->stream_index, stamp);
            if (found == listed.end() || stamp == AV_NOPTS_VALUE) return IndexRead::Failed;
            if (found->seen) {  // read again after a seek back
                av_packet_unref(packet.get());
                continue;
            }
            found->seen = true;
            TakePacket(packet.get(), &reading);
        }
    }
    if (!scope.messages.empty()) return IndexRead::Failed;
    reading.contents.readByIndex = true;
    *out = Finish(scope.messages, &reading);
    return IndexRead::Done;
}

MediaContents Read(const std::function<Opened()>& open, const std::function<bool(const MediaTrack&)>& wanted,
                   bool untilFirstPicture, bool* sawPicture, MediaReadWay way = MediaReadWay::ByIndexWhereComplete) {
    Opened opened = open();
    if (!untilFirstPicture && way == MediaReadWay::ByIndexWhereComplete) {
        MediaContents contents;
        const IndexRead indexRead = ReadByIndex(&opened, wanted, &contents);
        if (indexRead == IndexRead::Done) return contents;
        if (indexRead == IndexRead::Failed) opened = open();
    }
    return ReadWhole(std::move(opened), wanted, untilFirstPicture, sawPicture);
}

}  // namespace

bool HeadLooksLikeContainer(const std::string& path, std::vector<std::uint8_t> head) {
    SilenceLibraries();
    if (head.empty()) return false;
    const std::size_t size = head.size();
    head.resize(size + AVPROBE_PADDING_SIZE, 0);
    AVProbeData probe{};
    probe.filename = path.c_str();
    probe.buf = head.data();
    int score = 0;
    const AVInputFormat* format = nullptr;
    // The first bytes first, as libavformat probes: a format they name
    // with certainty is the one the whole head names (some probes scan
    // all they are given, and every format is asked).
    if (size > FirstProbeBytes) {
        std::vector<std::uint8_t> first(head.begin(), head.begin() + FirstProbeBytes);
        first.resize(FirstProbeBytes + AVPROBE_PADDING_SIZE, 0);
        probe.buf = first.data();
        probe.buf_size = static_cast<int>(FirstProbeBytes);
        format = av_probe_input_format3(&probe, 1, &score);
        if (format != nullptr && score >= AVPROBE_SCORE_MAX) return IsReadDemuxer(format->name);
        probe.buf = head.data();
    }
    probe.buf_size = static_cast<int>(size);
    format = av_probe_input_format3(&probe, 1, &score);
    return format != nullptr && IsReadDemuxer(format->name) && score > AVPROBE_SCORE_RETRY;
}

bool HoldsPictureSubtitleTracks(const std::string& path) {
    bool saw = false;
    Read([&] { return Open(&path, {}); }, [](const MediaTrack&) { return false; }, true, &saw);
    return saw;
}

MediaContents ReadMediaContainer(const std::string& path, const std::function<bool(const MediaTrack&)>& read,
                                 MediaReadWay way) {
    bool saw = false;
    return Read([&] { return Open(&path, {}); }, read, false, &saw, way);
}

MediaContents ReadMediaContainerBytes(std::span<const std::uint8_t> bytes,
                                      const std::function<bool(const MediaTrack&)>& read) {
    bool saw = false;
    return Read([&] { return Open(nullptr, MemorySource(bytes)); }, read, false, &saw);
}

MediaContents ReadMediaContainerSource(MediaByteSource source, const std::function<bool(const MediaTrack&)>& read) {
    bool saw = false;
    // A second opening (the whole file read after the index would not do)
    // starts the source again from its first byte.
    return Read(
        [&] {
            source.seek(0);
            return Open(nullptr, source);
        },
        read, false, &saw);
}

}  // namespace ostrel::platform::film

// The module's one exported symbol.
extern "C" __attribute__((visibility("default"))) const ostrel::platform::MediaFunctions* ostrel_media_functions() {
    namespace film = ostrel::platform::film;
    static const ostrel::platform::MediaFunctions functions{
        ostrel::platform::MediaModuleVersion, film::HeadLooksLikeContainer, film::HoldsPictureSubtitleTracks,
        film::ReadMediaContainer,             film::ReadMediaContainerBytes, film::ReadMediaContainerSource};
    return &functions;
}
