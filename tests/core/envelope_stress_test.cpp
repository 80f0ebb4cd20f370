// The envelopes under load and under hostile input: many threads sharing the rotation counter, and
// random or mutated replies and requests, which must be refused or read, never crash.
#include <array>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "core/crypto/EnvelopeCipher.h"
#include "core/crypto/ServerEnvelope.h"
#include "tests/core/envelope_fixtures.h"

using envelopetest::expected;
using envelopetest::fixtureToken;
using envelopetest::readFixture;
using envelopetest::testSettings;

namespace {

QByteArray randomBytes(std::mt19937& rng, int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  std::uniform_int_distribution<int> byte(0, 255);
  for (char& c : bytes) {
    c = static_cast<char>(byte(rng));
  }
  return bytes;
}

}  // namespace

TEST(EnvelopeConcurrency, ThreadsShareTheCounterWithoutLosingAStep) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 32 * 25;
  const int start = keyRotationCounter();
  std::vector<std::array<int, kKeyRotationPositions>> counts(kThreads);
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &counts, &failures] {
      counts[t].fill(0);
      const std::optional<QByteArray> token =
          t % 2 ? std::optional<QByteArray>(fixtureToken()) : std::optional<QByteArray>();
      const QByteArray body = "{\"thread\":" + QByteArray::number(t) + "}";
      for (int i = 0; i < kPerThread; ++i) {
        const auto envelope = encryptRequestEnvelope(token, body, testSettings());
        if (!envelope || envelope->position < 0 || envelope->position >= kKeyRotationPositions) {
          ++failures[t];
          continue;
        }
        ++counts[t][envelope->position];
        // Every so often, check that the envelope really carries the position it reports.
        if (i % 50 == 0) {
          const OpenRequestResult opened = openRequestEnvelope(envelope->text, testSettings());
          if (!opened || opened.envelope->position != envelope->position || opened.envelope->body != body) {
            ++failures[t];
          }
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  std::array<int, kKeyRotationPositions> total{};
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], 0) << "thread " << t;
    for (int p = 0; p < kKeyRotationPositions; ++p) {
      total[p] += counts[t][p];
    }
  }
  // An atomic step hands out positions in strict rotation: every position equally often, and the
  // counter ends where it began after a whole number of rounds.
  for (int p = 0; p < kKeyRotationPositions; ++p) {
    EXPECT_EQ(total[p], kThreads * kPerThread / kKeyRotationPositions) << "position " << p;
  }
  EXPECT_EQ(keyRotationCounter(), start);
}

TEST(EnvelopeFuzz, RandomAndMutatedRepliesNeverCrash) {
  std::mt19937 rng(20240611);
  const auto& keys = testSettings().envelope();
  const QByteArray json = readFixture(QStringLiteral("reply.json"));
  const std::vector<QByteArray> samples = {expected("reply_flag0"), expected("reply_flag1"), expected("reply_zero"),
                                           expected("reply_pad_mixed")};
  const std::vector<std::optional<QByteArray>> tokens = {std::nullopt, QByteArray(""), fixtureToken()};
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  int read = 0;
  for (int round = 0; round < 6000; ++round) {
    QByteArray body;
    switch (round % 4) {
      case 0:  // random bytes, often not Base64 at all
        body = randomBytes(rng, pick(rng) % 300);
        break;
      case 1:  // valid Base64 of random bytes: reaches the cipher and the pad check
        body = randomBytes(rng, pick(rng) % 200).toBase64();
        break;
      case 2: {  // a valid reply with some bytes of its decoded form changed, cut or extended
        QByteArray decoded = QByteArray::fromBase64(samples[pick(rng) % samples.size()]);
        for (int n = pick(rng) % 4; n >= 0; --n) {
          decoded[pick(rng) % decoded.size()] = static_cast<char>(pick(rng));
        }
        if (pick(rng) % 3 == 0) {
          decoded.truncate(pick(rng) % (decoded.size() + 1));
        } else if (pick(rng) % 3 == 0) {
          decoded.append(randomBytes(rng, pick(rng) % 40));
        }
        body = decoded.toBase64();
        break;
      }
      default: {  // a valid reply text with characters changed
        body = samples[pick(rng) % samples.size()];
        body[pick(rng) % body.size()] = static_cast<char>(pick(rng));
        break;
      }
    }
    const auto plain = decryptReplyText(tokens[round % tokens.size()], body, keys);
    if (plain && !body.startsWith('{')) {
      ++read;
      EXPECT_FALSE(plain->contains('\0'));
      EXPECT_LT(plain->size(), body.size());
    }
  }
  // The unchanged samples still read after all that (the functions keep no state between calls).
  EXPECT_EQ(decryptReplyText(std::nullopt, samples[0], keys), json);
  EXPECT_GT(read, 0) << "some random ciphertexts pass the one-byte pad check";
}

TEST(EnvelopeFuzz, Base64DecoderAcceptsWhatQtsStrictModeAcceptsWhenPadded) {
  std::mt19937 rng(99);
  // Weighted towards the characters whose placement matters: padding, blanks, the URL alphabet.
  const QByteArray pool = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/====  \n\r-_.{";
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
  int accepted = 0;
  for (int round = 0; round < 200000; ++round) {
    QByteArray text;
    for (int n = length(rng); n > 0; --n) {
      text.append(pool[pick(rng)]);
    }
    const auto qt =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto ours = base64DecodeStrict(text);
    // Qt also reads texts without their padding; replies always have it.
    ASSERT_EQ(ours.has_value(), static_cast<bool>(qt) && text.size() % 4 == 0) << "[" << text.constData() << "]";
    if (ours) {
      ASSERT_EQ(*ours, qt.decoded) << "[" << text.constData() << "]";
      ++accepted;
    }
  }
  EXPECT_GT(accepted, 1000);
  for (int size : {0, 1, 2, 3, 4, 1000, 1057}) {
    const QByteArray bytes = randomBytes(rng, size);
    EXPECT_EQ(base64DecodeStrict(bytes.toBase64()), bytes);
    const QByteArray unpadded = bytes.toBase64(QByteArray::OmitTrailingEquals);
    EXPECT_EQ(base64DecodeStrict(unpadded), size % 3 == 0 ? std::optional<QByteArray>(bytes) : std::nullopt);
  }
}

TEST(EnvelopeFuzz, AnyChangedCharacterOfARequestIsDetected) {
  std::mt19937 rng(7);
  const auto envelope =
      composeRequestEnvelope(fixtureToken(), readFixture(QStringLiteral("body-small.json")), 9, 410, testSettings());
  ASSERT_TRUE(envelope);
  const QByteArray original = envelope->text;
  std::uniform_int_distribution<int> index(0, static_cast<int>(original.size()) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 3000; ++round) {
    QByteArray text = original;
    const int at = index(rng);
    const char replacement = static_cast<char>(byte(rng));
    if (replacement == text[at]) {
      continue;
    }
    text[at] = replacement;
    if (round % 5 == 0) {
      text.truncate(index(rng));
    }
    const OpenRequestResult opened = openRequestEnvelope(text, testSettings());
    EXPECT_FALSE(opened) << "changed at " << at;
    EXPECT_NE(opened.fault, EnvelopeFault::None);
  }
  // Random texts of envelope-like shape.
  for (int round = 0; round < 2000; ++round) {
    const QByteArray text = randomBytes(rng, 99 + round % 300);
    EXPECT_FALSE(openRequestEnvelope(text, testSettings()));
  }
}
