#include "platform/graphics/PictureBudget.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/foundation/NoDestructor.h"

namespace kit {

struct PictureBudget::State {
  explicit State(qint64 limitBytes) : limit(std::max<qint64>(0, limitBytes)) {}

  void add(qint64 bytes) {
    used += bytes;
    peak = std::max(peak, used);
  }

  // Adds `bytes`, with the lock held: a decode first waits for a turn; what does not fit makes the
  // holders be asked to let go, then waits for the decodes under way now (not `own`) to end. False
  // when it still does not fit.
  bool take(std::unique_lock<std::mutex>& lock, qint64 bytes, bool decode, unsigned long long own);

  // Bytes going back, and the reservation's decode no longer under way.
  void giveBack(qint64 bytes, unsigned long long ticket) {
    {
      std::lock_guard lock(mutex);
      used -= bytes;
      if (ticket != 0) pending.erase(ticket);
    }
    changed.notify_all();
  }

  const qint64 limit;
  std::mutex mutex;
  std::condition_variable changed;
  qint64 used = 0;
  qint64 peak = 0;
  unsigned long long nextTicket = 1;
  // Reservations not kept yet: decodes under way.
  std::set<unsigned long long> pending;
  std::map<int, std::shared_ptr<Reclaimer>> reclaimers;
  int nextReclaimer = 1;
  int reclaiming = 0;  // rounds of reclaimer calls under way
  int waitingForTurn = 0;
};

bool PictureBudget::State::take(std::unique_lock<std::mutex>& lock, qint64 bytes, bool decode, unsigned long long own) {
  // Only the decodes under way now are waited for: later ones do not hold this one up for ever.
  const unsigned long long mark = nextTicket;
  for (;;) {
    if (decode && pending.size() >= size_t(kDecodesAtOnce)) {
      ++waitingForTurn;
      changed.wait(lock, [this] { return pending.size() < size_t(kDecodesAtOnce); });
      --waitingForTurn;
    }
    if (used + bytes <= limit) {
      add(bytes);
      return true;
    }
    // Holders first: what they let go counts at once.
    std::vector<std::shared_ptr<Reclaimer>> called;
    for (const auto& [id, reclaimer] : reclaimers) called.push_back(reclaimer);
    if (!called.empty()) {
      const qint64 wanted = used + bytes - limit;
      ++reclaiming;
      lock.unlock();
      for (const auto& reclaimer : called) (*reclaimer)(wanted);
      lock.lock();
      --reclaiming;
      changed.notify_all();
      if (used + bytes <= limit) continue;
    }
    // Then the decodes that were under way: each ends, keeping less than it took or nothing.
    const bool waiting =
        std::any_of(pending.begin(), pending.end(), [&](unsigned long long t) { return t < mark && t != own; });
    if (!waiting) return false;
    const auto before = pending;
    changed.wait(lock, [&] { return pending != before; });
  }
}

namespace {

// A kept picture's own pixels and the bytes they hold, freed with the last copy of the image.
struct Kept {
  QImage pixels;
  PictureBudget::Reservation reservation;
};

void dropKept(void* info) { delete static_cast<Kept*>(info); }

}  // namespace

// --- Reservation ---

PictureBudget::Reservation::~Reservation() { release(); }

PictureBudget::Reservation::Reservation(Reservation&& other) noexcept
    : state_(std::move(other.state_)), bytes_(other.bytes_), ticket_(other.ticket_) {
  other.bytes_ = 0;
  other.ticket_ = 0;
}

PictureBudget::Reservation& PictureBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
    bytes_ = other.bytes_;
    ticket_ = other.ticket_;
    other.bytes_ = 0;
    other.ticket_ = 0;
  }
  return *this;
}

bool PictureBudget::Reservation::growTo(qint64 bytes) {
  if (!state_) return false;
  if (bytes <= bytes_) return true;
  State& state = *state_;
  if (bytes > state.limit) return false;
  std::unique_lock lock(state.mutex);
  if (!state.take(lock, bytes - bytes_, false, ticket_)) return false;
  bytes_ = bytes;
  return true;
}

void PictureBudget::Reservation::shrinkTo(qint64 bytes) {
  if (!state_ || bytes >= bytes_) return;
  const qint64 freed = bytes_ - std::max<qint64>(0, bytes);
  bytes_ -= freed;
  state_->giveBack(freed, 0);
}

void PictureBudget::Reservation::release() {
  if (!state_) return;
  state_->giveBack(bytes_, ticket_);
  state_.reset();
  bytes_ = 0;
  ticket_ = 0;
}

// --- Registration ---

PictureBudget::Registration::~Registration() {
  std::unique_lock lock(state_->mutex);
  state_->reclaimers.erase(id_);
  // A round that copied the list before may still call it: the holder must outlive that call.
  state_->changed.wait(lock, [this] { return state_->reclaiming == 0; });
}

// --- Budget ---

PictureBudget& PictureBudget::shared() {
  static NoDestructor<PictureBudget> budget;  // lives for the whole process
  return *budget;
}

PictureBudget::PictureBudget(qint64 limitBytes) : state_(std::make_shared<State>(limitBytes)) {}

PictureBudget::~PictureBudget() = default;

std::optional<PictureBudget::Reservation> PictureBudget::reserve(qint64 bytes) { return grant(bytes, true); }

std::optional<PictureBudget::Reservation> PictureBudget::hold(qint64 bytes) { return grant(bytes, false); }

std::optional<PictureBudget::Reservation> PictureBudget::grant(qint64 bytes, bool decode) {
  bytes = std::max<qint64>(0, bytes);
  State& state = *state_;
  if (bytes > state.limit) return std::nullopt;
  std::unique_lock lock(state.mutex);
  if (!state.take(lock, bytes, decode, 0)) return std::nullopt;
  Reservation reservation;
  reservation.state_ = state_;
  reservation.bytes_ = bytes;
  if (decode) {
    reservation.ticket_ = state.nextTicket++;
    state.pending.insert(reservation.ticket_);
  }
  return reservation;
}

QImage PictureBudget::keep(QImage pixels, Reservation reservation) {
  if (pixels.isNull()) return {};
  if (reservation.state_) {
    State& state = *reservation.state_;
    {
      std::lock_guard lock(state.mutex);
      // The pixels' own bytes, which the estimate before decoding may have missed either way.
      state.add(pixels.sizeInBytes() - reservation.bytes_);
      reservation.bytes_ = pixels.sizeInBytes();
      state.pending.erase(reservation.ticket_);
      reservation.ticket_ = 0;
    }
    state.changed.notify_all();
  }
  auto* kept = new Kept{std::move(pixels), std::move(reservation)};
  QImage& own = kept->pixels;
  return QImage(own.bits(), own.width(), own.height(), own.bytesPerLine(), own.format(), dropKept, kept);
}

std::unique_ptr<PictureBudget::Registration> PictureBudget::addReclaimer(Reclaimer reclaimer) {
  std::lock_guard lock(state_->mutex);
  const int id = state_->nextReclaimer++;
  state_->reclaimers[id] = std::make_shared<Reclaimer>(std::move(reclaimer));
  return std::unique_ptr<Registration>(new Registration(state_, id));
}

qint64 PictureBudget::limitBytes() const { return state_->limit; }

qint64 PictureBudget::usedBytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->used;
}

qint64 PictureBudget::peakBytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->peak;
}

int PictureBudget::waitingForATurnForTesting() const {
  std::lock_guard lock(state_->mutex);
  return state_->waitingForTurn;
}

}  // namespace kit
