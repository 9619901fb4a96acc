#pragma once
// Yaw angles toward the ship for the missiles and the turning guns, in
// degrees about y: a body's nose points along its -z, so that yaw 180 faces
// +z (the ship's side of the field) and yaw 90 faces -x.

// A yaw brought into 0 .. 360 by one turn.
float wrapYaw(float yaw);

// The yaw from (x, z) toward (toX, toZ) by the arcsine of the depth
// distance; 0 when the two points coincide.
float yawToward(float x, float z, float toX, float toZ);

// The target yaw moved by a whole turn where that gives a turn from
// `current` the shorter way round.
float shorterTurn(float target, float current);
