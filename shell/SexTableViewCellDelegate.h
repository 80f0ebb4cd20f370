#pragma once

// Told of each choice made in the profile's sex row: 1 male, 2 female.
class SexTableViewCellDelegate {
public:
  virtual ~SexTableViewCellDelegate() = default;
  virtual void SexTableViewCellDelegateChooseSex(long sex) = 0;
};
