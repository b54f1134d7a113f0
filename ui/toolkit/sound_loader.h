// Decodes sound files on a thread of its own, so that no frame waits for one.
// The frame loop asks for paths and takes back what is done; the thread touches
// only its queue and the files it reads, and hands each result over under the
// one lock. What was decoded but never taken goes with the loader.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct Mix_Chunk;

namespace wf::ui {

class SoundLoader {
 public:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  using Chunk = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  // A null chunk with the reason when the file could not be decoded.
  struct Done {
    std::string path;
    Chunk chunk;
    std::string error;
  };
  // Runs on the loader's thread: reads `file`, or says why not in `error`.
  using Decode = std::function<Chunk(const std::string& file, std::string& error)>;

  // The mixer's own decoder when none is given.
  explicit SoundLoader(Decode decode = {});
  ~SoundLoader();
  SoundLoader(const SoundLoader&) = delete;
  SoundLoader& operator=(const SoundLoader&) = delete;

  // Queues `path`, read from `file`; `urgent` puts it before everything still
  // queued that is not (a sound someone waits to hear). A path still queued, being decoded
  // or not yet taken is not queued again.
  void request(const std::string& path, const std::string& file, bool urgent);
  // What finished since the last call, in the order it finished.
  std::vector<Done> take();
  // Blocks until nothing is queued or being decoded.
  void wait_idle();
  // Requested and not yet taken.
  size_t outstanding() const;

 private:
  struct Job {
    std::string path;
    std::string file;
  };
  void work();

  Decode decode_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the thread: a job, or the end
  std::condition_variable idle_;  // the waiters: the queue ran dry
  std::deque<Job> queue_;
  size_t urgent_queued_ = 0;  // the first jobs of the queue
  std::vector<Done> done_;
  bool decoding_ = false;
  std::string decoding_path_;
  bool stopping_ = false;
  std::thread thread_;  // started at the first request, so a silent program has none
};

}  // namespace wf::ui
