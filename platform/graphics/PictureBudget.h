#pragma once

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace kit {

// The memory that decoded pictures from outside the app (downloads, server data, the user's own
// picture files) take together, with the bodies and files they are decoded from while those are
// held. A decode takes its share before it allocates anything: what the picture keeps plus what
// decoding it needs meanwhile. What it keeps stays counted until the last
// copy of the picture goes, wherever the copies are (the image cache, views, a caller's results),
// so a picture that many hold counts once. When the budget is short, the holders that can let
// pictures go (image caches) are asked to, and the decodes already under way are waited for;
// what still does not fit is refused. At most kDecodesAtOnce decodes run at once. Any thread.
class PictureBudget {
public:
  // 48 MB. The largest picture kept is a whole screen (750 x 1334 pixels at 4 bytes, 3.8 MB, at
  // the default device; 11 MB at a 1242 x 2208 one), while a screen of this app shows a few
  // pictures at once, mostly icons and banners far smaller: the budget holds a dozen whole-screen
  // pictures, or four at the larger device, and still leaves room for one decode under way (a
  // picture's header may declare any size; its pixels in the reader's format plus the band being
  // scaled are counted while it decodes).
  static constexpr qint64 kDefaultBytes = 48LL * 1024 * 1024;
  // A decoder holds memory of its own beside what is counted (a JPEG reader's tables, a PNG
  // reader's rows, a zlib window): with every worker decoding at once that adds up unbounded.
  static constexpr int kDecodesAtOnce = 2;

  // The budget of the shared image cache and of every decode that names no other.
  static PictureBudget& shared();

  explicit PictureBudget(qint64 limitBytes = kDefaultBytes);
  ~PictureBudget();
  PictureBudget(const PictureBudget&) = delete;
  PictureBudget& operator=(const PictureBudget&) = delete;

  struct State;

  // Bytes taken from the budget; they go back when it is destroyed, or stay with the pixels that
  // keep() gives them to.
  class Reservation {
  public:
    Reservation() = default;
    ~Reservation();
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    [[nodiscard]] qint64 bytes() const { return bytes_; }
    // Takes more, up to `bytes` in all, on the terms of reserve(); false, keeping what it has, when
    // there is no room (a body that grew past what is left).
    [[nodiscard]] bool growTo(qint64 bytes);
    // Gives back what is above `bytes` (a decode whose working memory is gone).
    void shrinkTo(qint64 bytes);

  private:
    friend class PictureBudget;
    void release();
    std::shared_ptr<State> state_;
    qint64 bytes_ = 0;
    unsigned long long ticket_ = 0;
  };

  // Takes `bytes` for a decode, or nothing when they cannot fit: after the holders were asked to
  // let go and the decodes under way when it was asked had ended. A decode under way until its
  // reservation is kept or given up; with kDecodesAtOnce under way it first waits for one of them.
  // Not for a thread that holds a reservation it has not kept yet (it would wait for itself).
  [[nodiscard]] std::optional<Reservation> reserve(qint64 bytes);
  // Bytes held for a picture still to come (a download's body, a file being read), taken on the
  // terms of reserve() but no decode: no reservation waits for them to end.
  [[nodiscard]] std::optional<Reservation> hold(qint64 bytes);
  // The same pixels, counted until the last copy of the returned image goes: the reservation
  // (shrunk to the pixels' own bytes) goes with them.
  [[nodiscard]] static QImage keep(QImage pixels, Reservation reservation);

  // Holders that can let pictures go: called, on the reserving thread and with no lock of the
  // budget held, with the bytes wanted. The returned handle removes it when destroyed, after any
  // call under way has returned.
  using Reclaimer = std::function<void(qint64 bytesWanted)>;
  class Registration;
  [[nodiscard]] std::unique_ptr<Registration> addReclaimer(Reclaimer reclaimer);

  [[nodiscard]] qint64 limitBytes() const;
  // Bytes counted now: kept pictures alive plus decodes under way.
  [[nodiscard]] qint64 usedBytes() const;
  // The most counted at any one time since the budget was made.
  [[nodiscard]] qint64 peakBytes() const;
  // Decodes waiting now for one under way to end.
  [[nodiscard]] int waitingForATurnForTesting() const;

private:
  // reserve() for a decode, else hold().
  [[nodiscard]] std::optional<Reservation> grant(qint64 bytes, bool decode);

  std::shared_ptr<State> state_;
};

class PictureBudget::Registration {
public:
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

private:
  friend class PictureBudget;
  Registration(std::shared_ptr<State> state, int id) : state_(std::move(state)), id_(id) {}
  std::shared_ptr<State> state_;
  int id_;
};

}  // namespace kit
