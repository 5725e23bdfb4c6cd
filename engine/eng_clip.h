#pragma once
// Collision, height probes, line of sight, rays and the tag search (filled in by the collision code).
