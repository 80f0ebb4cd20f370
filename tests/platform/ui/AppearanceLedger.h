#pragma once

// A ledger of appearance calls for controller tests: every call checked as it comes against the
// order the platform promises (a will is closed by its did, or turned back by the opposite will that
// its own did then closes), and a check of the resting state (the screens that appeared last are
// exactly those whose views are in the window).

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace screentest {

// Every appearance call of the screens, checked as it comes against the order the platform
// promises.
class Ledger {
public:
  enum class Call { WillAppear, DidAppear, WillDisappear, DidDisappear };
  struct Counts {
    int willAppear = 0;
    int didAppear = 0;
    int willDisappear = 0;
    int didDisappear = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  void record(const QString& who, Call call) {
    Entry& s = screens_[who];
    using A = kit::ViewController::Appearance;
    const auto expect = [&](std::initializer_list<A> allowed, A next, int& count, const char* name) {
      ++count;
      if (std::find(allowed.begin(), allowed.end(), s.state) == allowed.end()) {
        faults_ << QStringLiteral("%1.%2 after %3").arg(who, QLatin1String(name), stateName(s.state));
      }
      s.state = next;
    };
    switch (call) {
      case Call::WillAppear:
        expect({A::Disappeared, A::Disappearing}, A::Appearing, s.counts.willAppear, "willAppear");
        break;
      case Call::DidAppear: expect({A::Appearing}, A::Appeared, s.counts.didAppear, "didAppear"); break;
      case Call::WillDisappear:
        expect({A::Appeared, A::Appearing}, A::Disappearing, s.counts.willDisappear, "willDisappear");
        break;
      case Call::DidDisappear: expect({A::Disappearing}, A::Disappeared, s.counts.didDisappear, "didDisappear"); break;
    }
  }

  [[nodiscard]] Counts counts(const QString& who) const {
    const auto it = screens_.find(who);
    return it == screens_.end() ? Counts{} : it->second.counts;
  }
  [[nodiscard]] kit::ViewController::Appearance state(const QString& who) const {
    const auto it = screens_.find(who);
    return it == screens_.end() ? kit::ViewController::Appearance::Disappeared : it->second.state;
  }
  [[nodiscard]] const QStringList& faults() const { return faults_; }

  static QString stateName(kit::ViewController::Appearance state) {
    switch (state) {
      case kit::ViewController::Appearance::Disappeared: return QStringLiteral("disappeared");
      case kit::ViewController::Appearance::Appearing: return QStringLiteral("appearing");
      case kit::ViewController::Appearance::Appeared: return QStringLiteral("appeared");
      case kit::ViewController::Appearance::Disappearing: return QStringLiteral("disappearing");
    }
    return {};
  }

private:
  struct Entry {
    kit::ViewController::Appearance state = kit::ViewController::Appearance::Disappeared;
    Counts counts;
  };
  std::map<QString, Entry> screens_;
  QStringList faults_;
};

// A screen that reports its appearance calls to the ledger.
class Counted : public kit::ViewController {
public:
  Counted(QString name, std::shared_ptr<Ledger> ledger) : name_(std::move(name)), ledger_(std::move(ledger)) {}
  const QString& name() const { return name_; }

  void viewDidLoad() override {
    auto label = std::make_shared<kit::Label>(kit::Rect(20, 200, 300, 40));
    label->setText(name_ + QStringLiteral(" body"));
    view()->addSubview(label);
  }
  void viewWillAppear(bool) override { ledger_->record(name_, Ledger::Call::WillAppear); }
  void viewDidAppear(bool) override { ledger_->record(name_, Ledger::Call::DidAppear); }
  void viewWillDisappear(bool) override { ledger_->record(name_, Ledger::Call::WillDisappear); }
  void viewDidDisappear(bool) override { ledger_->record(name_, Ledger::Call::DidDisappear); }

private:
  QString name_;
  std::shared_ptr<Ledger> ledger_;
};

// What is wrong once everything has settled: calls out of order, a call left open, a screen whose
// last call does not say whether its view shows in the window, or the platform's own record that
// disagrees. Empty when all is well.
inline QStringList unbalanced(const Ledger& ledger, const std::vector<std::shared_ptr<Counted>>& screens) {
  QStringList problems = ledger.faults();
  // In the window and not inside a hidden view (a closed drawer's screen stays in the window).
  const auto onScreen = [](kit::View& view) {
    if (!view.window() || view.isHidden()) return false;
    for (auto v = view.superview(); v; v = v->superview()) {
      if (v->isHidden()) return false;
    }
    return true;
  };
  for (const auto& s : screens) {
    const bool inWindow = s->isViewLoaded() && onScreen(*s->view());
    const auto expected =
        inWindow ? kit::ViewController::Appearance::Appeared : kit::ViewController::Appearance::Disappeared;
    const auto state = ledger.state(s->name());
    if (state != expected) {
      problems << QStringLiteral("%1 is %2 but %3 the window")
                      .arg(s->name(), Ledger::stateName(state),
                           inWindow ? QStringLiteral("in") : QStringLiteral("out of"));
    }
    if (s->appearance() != state) {
      problems << QStringLiteral("%1: the platform says %2").arg(s->name(), Ledger::stateName(s->appearance()));
    }
  }
  return problems;
}

}  // namespace screentest
