// The goal detection, announcements and tones the board uses, in one place.

export { detectScoreEvents, updateScoreSnapshot, type GoalEvent, type ScoreEvent, type ScoreSnapshot, type ScoreSnapshotEntry } from '../match/score-events';
export { announceGoal } from '../match/goal-announcement';
export { playBellTone, playGoalTone, playRadarTone, unlockAudio } from '../match/tones';
