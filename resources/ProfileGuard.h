#pragma once
// The anti-tamper guard of a profile record. Its check block holds the
// no-loss streak, masked mirror copies of the game values and a check word
// over the record, so that a value changed outside the game, or a record
// torn by an interrupted write, is noticed when the record is read.
//
// Check block layout (offsets inside the 100-byte block, little-endian):
//   0  int32  no-loss streak (plain)
//   4  int32  lives  ^ mask      8  int32  score ^ mask
//  12  int32  energy ^ mask     16  int32  level ^ mask
//  20  20 bytes  award bytes, each ^ its own mask
//  40  uint32 check word over the name, the game values and bytes 0..39
//  44  zero

#include "resources/ProfileRecord.h"

constexpr int PROFILE_MAX_LEVEL = 50;
constexpr int PROFILE_MAX_LIVES = 999;
constexpr int PROFILE_MAX_ENERGY = 100;

int recordStreak(const CProfileRecord& record);
void setRecordStreak(CProfileRecord& record, int streak);

// Renews the mirrors and the check word from the record's plain values.
void sealRecord(CProfileRecord& record);

// The record's values lie in their ranges and agree with its guard.
bool recordIsSound(const CProfileRecord& record);

// The award byte is set and its mirror agrees.
bool awardConfirmed(const CProfileRecord& record, int index);
