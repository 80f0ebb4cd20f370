#pragma once

// Screens for controller tests: controllers that log their lifecycle, and a minimal text input.

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace screentest {

// A shared list of what happened, as "name.event".
struct Journal {
  QStringList entries;
  void add(const QString& who, const QString& what) { entries << who + QLatin1Char('.') + what; }
  // The entries since the mark, and a new mark.
  QStringList take() {
    QStringList out = entries;
    entries.clear();
    return out;
  }
};

// A screen with a title label in the middle that logs its lifecycle.
class Screen : public kit::ViewController {
public:
  Screen(QString name, std::shared_ptr<Journal> journal = std::make_shared<Journal>())
      : name_(std::move(name)), journal_(std::move(journal)) {
    setTitle(name_);
  }
  int loads = 0;
  std::shared_ptr<kit::Label> label;

  void viewDidLoad() override {
    ++loads;
    journal_->add(name_, QStringLiteral("load"));
    label = std::make_shared<kit::Label>(kit::Rect(20, 200, 300, 40));
    label->setText(name_ + QStringLiteral(" body"));
    view()->addSubview(label);
  }
  void viewWillAppear(bool animated) override { journal_->add(name_, animated ? "willAppear+" : "willAppear"); }
  void viewDidAppear(bool animated) override { journal_->add(name_, animated ? "didAppear+" : "didAppear"); }
  void viewWillDisappear(bool animated) override {
    journal_->add(name_, animated ? "willDisappear+" : "willDisappear");
  }
  void viewDidDisappear(bool animated) override { journal_->add(name_, animated ? "didDisappear+" : "didDisappear"); }
  void willMoveToParentViewController(kit::ViewController* parent) override {
    journal_->add(name_, parent ? "willMoveIn" : "willMoveOut");
  }
  void didMoveToParentViewController(kit::ViewController* parent) override {
    journal_->add(name_, parent ? "didMoveIn" : "didMoveOut");
  }
  const QString& name() const { return name_; }

private:
  QString name_;
  std::shared_ptr<Journal> journal_;
};

// A one-line text input that keeps what is typed.
class TextInputView : public kit::View, public kit::KeyInput {
public:
  using kit::View::View;
  QString text;
  int returns = 0;
  bool canBecomeFirstResponder() const override { return true; }
  void insertText(const QString& t) override {
    if (t == QStringLiteral("\n")) {
      ++returns;
      return;
    }
    text += t;
  }
  void deleteBackward() override { text.chop(1); }
  bool hasText() const override { return !text.isEmpty(); }
};

}  // namespace screentest
