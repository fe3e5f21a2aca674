// CDecoderThreads: the threads of a decoding source, and how they end.
//
// A thread that decodes may be blocked in a read of the input when the
// reader stops (a pipe that gives nothing more): it cannot be woken, and
// waiting for it could last for ever. Join waits a short while for the
// threads to end, and leaves those that do not running; whatever they use
// must then be theirs (shared with them) or stay as it is until the
// process ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CDecoderThreads {
public:
    // How long Join waits for a thread in a read: a file, or memory,
    // answers in far less.
    static constexpr std::chrono::milliseconds kGrace{200};

    CDecoderThreads() : m_pShared(std::make_shared<Shared>()) {}
    ~CDecoderThreads() { Join(); }
    CDecoderThreads(const CDecoderThreads&) = delete;
    CDecoderThreads& operator=(const CDecoderThreads&) = delete;

    void Start(std::function<void()> work) {
        {
            std::lock_guard lock(m_pShared->mutex);
            ++m_pShared->running;
        }
        m_threads.emplace_back([shared = m_pShared, work = std::move(work)] {
            work();
            std::lock_guard lock(shared->mutex);
            --shared->running;
            shared->ended.notify_all();
        });
    }

    // Waits for the threads (told to end beforehand) to end. True when
    // some did not within the grace and were left running.
    bool Join() {
        if (m_threads.empty()) return m_bLeftBehind;
        bool allEnded;
        {
            std::unique_lock lock(m_pShared->mutex);
            allEnded = m_pShared->ended.wait_for(lock, kGrace, [&] { return m_pShared->running == 0; });
        }
        for (std::thread& thread : m_threads) {
            if (allEnded)
                thread.join();
            else
                thread.detach();
        }
        m_threads.clear();
        m_bLeftBehind = m_bLeftBehind || !allEnded;
        return m_bLeftBehind;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        int running = 0;
    };
    std::shared_ptr<Shared> m_pShared;
    std::vector<std::thread> m_threads;
    bool m_bLeftBehind = false;
};
