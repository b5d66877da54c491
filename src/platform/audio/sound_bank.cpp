#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/io/read_file.h"

namespace emberfall {

SoundBank& SoundBank::Get() {
  static SoundBank bank;
  return bank;
}

SoundBank::~SoundBank() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  queued_.notify_all();
  if (worker_.joinable()) worker_.join();
}

bool SoundBank::Clip::ready() const {
  std::lock_guard<std::mutex> lock(bank_->mutex_);
  return state_ == State::Ready;
}

bool SoundBank::Clip::RenderIfShort(size_t max_samples) const {
  SoundBank& bank = *bank_;
  std::unique_lock<std::mutex> lock(bank.mutex_);
  if ((state_ == State::Planned || state_ == State::Queued) && sample_count() <= max_samples)
    bank.RenderHere(*this, lock);
  return state_ == State::Ready;
}

const std::vector<int16_t>& SoundBank::Clip::samples() const {
  SoundBank& bank = *bank_;
  std::unique_lock<std::mutex> lock(bank.mutex_);
  // Nobody is rendering it: rendering it here is sooner than waiting behind the queue.
  if (state_ == State::Planned || state_ == State::Queued) bank.RenderHere(*this, lock);
  bank.done_.wait(lock, [this] { return state_ == State::Ready; });
  return samples_;
}

void SoundBank::RenderHere(const Clip& clip, std::unique_lock<std::mutex>& lock) {
  std::erase(queue_, &clip);
  clip.state_ = Clip::State::Rendering;
  lock.unlock();
  // Only the one thread that moved the clip to Rendering writes its samples.
  std::vector<int16_t> samples = RenderSound(clip.plan_).samples;
  lock.lock();
  clip.samples_ = std::move(samples);
  clip.plan_.data.reset();  // the samples are all that is needed from now on
  clip.state_ = Clip::State::Ready;
  ++rendered_;
  done_.notify_all();
}

const SoundBank::Clip* SoundBank::Add(const std::string& text, std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = by_text_.find(text); it != by_text_.end()) return it->second.get();
  }
  std::optional<SoundPlan> plan = PlanSound(text, error);
  if (!plan) return nullptr;
  auto clip = std::make_unique<Clip>();
  clip->bank_ = this;
  clip->plan_ = std::move(*plan);
  std::lock_guard<std::mutex> lock(mutex_);
  // Another thread may have planned the same text meanwhile: the first one stays.
  auto [it, added] = by_text_.emplace(text, std::move(clip));
  return it->second.get();
}

const SoundBank::Clip* SoundBank::Load(const std::string& path, std::string* error) {
  std::optional<std::string> text = ReadDataFile(path, error);
  if (!text) return nullptr;
  std::string message;
  const Clip* clip = Add(*text, &message);
  if (!clip && error) *error = path + ": " + message;
  return clip;
}

void SoundBank::Request(const Clip& clip) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (clip.state_ != Clip::State::Planned) return;
  clip.state_ = Clip::State::Queued;
  queue_.push_back(&clip);
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  queued_.notify_one();
}

void SoundBank::Preload(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == ".sfx") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  // Read and planned on the worker as well: the caller is starting the program.
  std::lock_guard<std::mutex> lock(mutex_);
  preload_.insert(preload_.end(), files.begin(), files.end());
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  queued_.notify_one();
}

int SoundBank::rendered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rendered_;
}

void SoundBank::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stop_ || !preload_.empty() || !queue_.empty(); });
    if (stop_) return;
    if (!preload_.empty()) {
      const std::string path = std::move(preload_.front());
      preload_.erase(preload_.begin());
      lock.unlock();
      std::optional<std::string> text = ReadDataFile(path, nullptr);
      const Clip* clip = text ? Add(*text, nullptr) : nullptr;
      if (clip) Request(*clip);
      lock.lock();
      continue;
    }
    // The shortest first: a long theme must not hold up the effects behind it.
    auto next = std::min_element(queue_.begin(), queue_.end(), [](const Clip* a, const Clip* b) {
      return a->sample_count() < b->sample_count();
    });
    RenderHere(**next, lock);
  }
}

}  // namespace emberfall
