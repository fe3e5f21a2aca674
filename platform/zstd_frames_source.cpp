#include "platform/zstd_frames_source.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/decoding_source.h"
#include "platform/read_ahead_source.h"
#include "platform/zstd_codec.h"

namespace {

// The reads of the input, at least.
constexpr std::size_t kReadSize = 1 << 20;
// The first look at a frame whose size no skippable frame told.
constexpr std::size_t kFirstLook = 256 * 1024;
// A frame that says it decodes to more than this is taken for the rest of
// the input (zstd writes one frame for a whole file it compresses on its
// threads) and decoded as it is read, not cut.
constexpr unsigned long long kLargeContent = 64ull << 20;

std::uint32_t Little32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The bytes of a string, as a byte source.
class CBytesSource : public CByteSource {
public:
    void Reset(const std::string* bytes) {
        m_pBytes = bytes;
        m_nPos = 0;
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, m_pBytes->size() - m_nPos);
        std::memcpy(buffer, m_pBytes->data() + m_nPos, n);
        m_nPos += n;
        return n;
    }

private:
    const std::string* m_pBytes = nullptr;
    std::size_t m_nPos = 0;
};

// The bytes of a string, then those of another source, and its failure.
class CPrefixedSource : public CByteSource {
public:
    CPrefixedSource(std::string prefix, CByteSource* rest) : m_strPrefix(std::move(prefix)), m_pRest(rest) {}
    std::size_t Read(char* buffer, std::size_t size) override {
        if (m_nPos < m_strPrefix.size()) {
            const std::size_t n = std::min(size, m_strPrefix.size() - m_nPos);
            std::memcpy(buffer, m_strPrefix.data() + m_nPos, n);
            m_nPos += n;
            if (m_nPos == m_strPrefix.size()) std::string().swap(m_strPrefix), m_nPos = 0;
            return n;
        }
        const std::size_t n = m_pRest->Read(buffer, size);
        if (n == 0 && m_pRest->HasError() && !HasError()) SetError(m_pRest->GetError());
        return n;
    }

private:
    std::string m_strPrefix;
    std::size_t m_nPos = 0;
    CByteSource* m_pRest;
};

}  // namespace

struct CZstdFramesSource::Shared {
    explicit Shared(const Settings& s) : settings(s), blocks(s.limits) {}

    struct Job {
        std::string bytes;    // one whole frame
        std::int64_t offset;  // where it begins in the file
        CDecodedBlocks::Unit* unit;
    };

    const Settings settings;
    CDecodedBlocks blocks;
    std::mutex mutex;
    std::condition_variable changed;  // a job came or was done, or the run stops
    std::deque<Job> queue;            // the jobs that no thread has taken yet
    std::size_t inFlight = 0;         // jobs cut and not yet decoded
    std::size_t inFlightBytes = 0;
    bool cutAll = false;  // no more jobs come
    bool stopping = false;
};

namespace {

using Shared = CZstdFramesSource::Shared;

// Reads the input and cuts it into frames for the decoding threads.
class CFrameCutter {
public:
    CFrameCutter(Shared& shared, CByteSource* input) : m_shared(shared), m_pInput(input) {}

    void Run() {
        std::size_t told = 0;  // the size of the next frame, as a skippable frame told it
        for (;;) {
            Want(12);
            if (Available() == 0) {
                if (m_pInput->HasError()) return DecodeRest();
                return m_shared.blocks.Finish();
            }
            if (!CZstdCodec::IsFrameStart({At(), Available()})) return DecodeRest();
            const std::uint32_t magic = Little32(At());
            if ((magic & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START) {
                if (Available() < 8) return DecodeRest();
                const std::size_t size = 8 + std::size_t{Little32(At() + 4)};
                if (size > m_shared.settings.maxFrame || !Want(size)) return DecodeRest();
                // pzstd's: the compressed size of the frame after it.
                told = magic == ZSTD_MAGIC_SKIPPABLE_START && size == 12 ? Little32(At() + 8) : 0;
                m_nPos += size;
                continue;
            }
            const unsigned long long content = ZSTD_getFrameContentSize(At(), Available());
            if (content != ZSTD_CONTENTSIZE_UNKNOWN && content != ZSTD_CONTENTSIZE_ERROR && content > kLargeContent)
                return DecodeRest();
            const std::size_t size = FrameSize(told);
            if (size == 0) return DecodeRest();
            if (!Hand(size)) return;
            told = 0;
        }
    }

private:
    std::size_t Available() const { return m_nEnd - m_nPos; }
    const char* At() const { return m_buffer.data() + m_nPos; }

    bool Stopping() {
        std::lock_guard lock(m_shared.mutex);
        return m_shared.stopping;
    }

    // Reads until n bytes from m_nPos are there, or the input ends: whether
    // they are. Once the run stops, nothing more is read (as if the input
    // ended): what the cutter does then is dropped.
    bool Want(std::size_t n) {
        while (Available() < n && !m_bEnded) {
            if (Stopping()) {
                m_bEnded = true;
                break;
            }
            if (m_nPos > 0) {
                std::memmove(m_buffer.data(), At(), Available());
                m_nBase += static_cast<std::int64_t>(m_nPos);
                m_nEnd -= m_nPos;
                m_nPos = 0;
            }
            // The room is kept from one read to the next, so that a short
            // read (a pipe's) costs no more than its bytes.
            const std::size_t room = m_nEnd + std::max(kReadSize, n - m_nEnd);
            if (m_buffer.size() < room) m_buffer.resize(room);
            const std::size_t got = m_pInput->Read(m_buffer.data() + m_nEnd, m_buffer.size() - m_nEnd);
            m_nEnd += got;
            if (got == 0) m_bEnded = true;
        }
        return Available() >= n;
    }

    // The compressed size of the zstd frame at m_nPos, read whole; 0 when
    // it is no whole frame of at most maxFrame bytes.
    std::size_t FrameSize(std::size_t told) {
        const std::size_t maxFrame = m_shared.settings.maxFrame;
        std::size_t want = told > 0 ? told : kFirstLook;
        for (;;) {
            Want(std::min(want, maxFrame));
            const std::size_t size = ZSTD_findFrameCompressedSize(At(), std::min(Available(), maxFrame));
            if (!ZSTD_isError(size)) return size;
            if (ZSTD_getErrorCode(size) != ZSTD_error_srcSize_wrong || m_bEnded || Available() >= maxFrame) return 0;
            want = 2 * Available();
        }
    }

    // Gives the frame of this size at m_nPos to the decoding threads.
    // False when the run stops.
    bool Hand(std::size_t size) {
        CDecodedBlocks::Unit* unit = m_shared.blocks.NewUnit();
        if (unit == nullptr) return false;
        Shared::Job job{std::string(At(), size), m_nBase + static_cast<std::int64_t>(m_nPos), unit};
        m_nPos += size;
        std::unique_lock lock(m_shared.mutex);
        const CZstdFramesSource::Settings& settings = m_shared.settings;
        m_shared.changed.wait(lock, [&] {
            return m_shared.stopping ||
                   (m_shared.inFlight < settings.framesAhead &&
                    (m_shared.inFlight == 0 || m_shared.inFlightBytes + size <= settings.compressedBudget));
        });
        if (m_shared.stopping) return false;
        m_shared.queue.push_back(std::move(job));
        ++m_shared.inFlight;
        m_shared.inFlightBytes += size;
        m_shared.changed.notify_all();
        return true;
    }

    // The rest of the input, from m_nPos, decoded here as it is read: its
    // units come after those of the frames handed out.
    void DecodeRest() {
        CPrefixedSource rest(m_buffer.substr(m_nPos, Available()), m_pInput);
        std::string().swap(m_buffer);
        CDecodingSource decoder(&rest, std::make_unique<CZstdCodec>(), m_nBase + static_cast<std::int64_t>(m_nPos));
        DecodeUnits(decoder, m_shared.blocks);
    }

    Shared& m_shared;
    CByteSource* m_pInput;
    std::string m_buffer;  // the bytes read are [0, m_nEnd)
    std::size_t m_nEnd = 0;
    std::size_t m_nPos = 0;    // where the next frame begins in m_buffer
    std::int64_t m_nBase = 0;  // where m_buffer begins in the file
    bool m_bEnded = false;     // the input gave its end (or failed), or the run stopped
};

void DecodeFrames(Shared& shared) {
    CBytesSource frame;
    CDecodingSource decoder(&frame, std::make_unique<CZstdCodec>());
    for (;;) {
        Shared::Job job;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.stopping || !shared.queue.empty() || shared.cutAll; });
            if (shared.stopping || shared.queue.empty()) return;
            job = std::move(shared.queue.front());
            shared.queue.pop_front();
        }
        frame.Reset(&job.bytes);
        decoder.Restart(&frame, job.offset);
        // A whole frame ends itself, or fails.
        if (DecodeUnit(decoder, shared.blocks, job.unit) == UnitOutcome::kInputEnded) shared.blocks.End(job.unit);
        std::lock_guard lock(shared.mutex);
        --shared.inFlight;
        shared.inFlightBytes -= job.bytes.size();
        shared.changed.notify_all();
    }
}

}  // namespace

CZstdFramesSource::Settings CZstdFramesSource::SettingsFor(int threads) {
    Settings settings;
    settings.threads = std::max(threads, 1);
    settings.framesAhead = static_cast<std::size_t>(settings.threads) + 2;
    settings.limits = CReadAheadSource::DefaultLimits();
    // Room for a frame of pzstd's usual size on every thread, besides the
    // one being read.
    settings.limits.budget =
        static_cast<std::size_t>(settings.threads + 1) * settings.limits.hold + 2 * settings.limits.blockSize;
    return settings;
}

CZstdFramesSource::CZstdFramesSource(CByteSource* input, const Settings& settings)
    : m_pShared(std::make_shared<Shared>(settings)) {
    m_threads.Start([shared = m_pShared, input] {
        CFrameCutter(*shared, input).Run();
        std::lock_guard lock(shared->mutex);
        shared->cutAll = true;
        shared->changed.notify_all();
    });
    for (int i = 0; i < settings.threads; ++i) m_threads.Start([shared = m_pShared] { DecodeFrames(*shared); });
}

CZstdFramesSource::~CZstdFramesSource() { Stop(); }

std::size_t CZstdFramesSource::Read(char* buffer, std::size_t size) {
    if (size == 0) return 0;
    std::string error;
    const std::size_t n = m_pShared->blocks.Read(buffer, size, error);
    if (n == 0 && !error.empty() && !HasError()) SetError(std::move(error));
    return n;
}

bool CZstdFramesSource::Stop() {
    {
        std::lock_guard lock(m_pShared->mutex);
        m_pShared->stopping = true;
        m_pShared->changed.notify_all();
    }
    m_pShared->blocks.Close();
    return m_threads.Join();
}
