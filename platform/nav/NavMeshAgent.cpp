/*
 * Steers an agent along the corners of a path over the navigation mesh. `SetDestination` checks
 * both ends against the mesh and has `Repath` fill `path_`; from then on `Update` refreshes the
 * path when needed, picks the next corner, turns the wanted velocity into a limited change of
 * `velocity_`, and moves and turns the transform. `hasPath_` gates all of this, and `corner_` is
 * an index into `path_`, so the two are reset together. Distances along the path are measured on
 * the ground plane, without height.
 */
#include "nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Time.h"
#include "engine/object/Transform.h"
#include "nav/NavMesh.h"

namespace {
float FlatDistance(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
// Distance on the ground plane from p to the segment a..b.
float FlatDistanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float len2 = abx * abx + abz * abz;
    // A segment of almost no length would divide by zero; t = 0 then measures to a. `Update`
    // passes such a segment while `corner_` is 0.
    float t = len2 > 1e-8f ? ((p.x - a.x) * abx + (p.z - a.z) * abz) / len2 : 0.0f;
    t = Mathf::Clamp01(t);
    return FlatDistance(p, Vector3(a.x + abx * t, p.y, a.z + abz * t));
}
}  // namespace

bool NavMeshAgent::isOnNavMesh() const {
    NavMeshHit hit;
    // The search reaches wider than the final test, which splits it into ground and height. With
    // radius 0.5 and height 2 it looks 2.5 around, then accepts 0.5 sideways and 2.5 up or down.
    if (!NavMesh::SamplePosition(transform()->position(), hit, std::max(radius_, 0.5f) + height_)) return false;
    return FlatDistance(hit.position, transform()->position()) <= std::max(radius_, 0.5f) &&
           std::fabs(hit.position.y - transform()->position().y) <= height_ + 0.5f;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    // Drivers set the same destination every step: keep the path while it still leads there.
    if (hasPath_ && Vector3::Distance(target, destination_) < 0.1f) return true;
    if (!isOnNavMesh()) return false;
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(target, hit, std::max(2.0f, radius_ * 4.0f))) return false;
    // The target is kept as given, not the sampled point, so the comparison at the top matches
    // when a caller repeats it. `Repath` may clear `hasPath_`, hence the return value.
    destination_ = target;
    hasPath_ = true;
    Repath(transform()->position());
    return hasPath_;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    path_.ClearCorners();
    corner_ = 0;
}

void NavMeshAgent::Repath(const Vector3& from) {
    repathTimer_ = 0.0f;
    if (!NavMesh::CalculatePath(from, destination_, NavMesh::AllAreas, path_) || path_.corners().empty()) {
        ResetPath();
        return;
    }
    // Corner 0 is where the path starts, so the agent heads for corner 1 when there is one.
    corner_ = path_.corners().size() > 1 ? 1 : 0;
}

void NavMeshAgent::AdvanceCorners(const Vector3& from) {
    const auto& c = path_.corners();
    const float reach = std::max(0.1f, radius_ * 0.25f);
    while (corner_ + 1 < c.size() && FlatDistance(from, c[corner_]) <= reach) ++corner_;
}

Vector3 NavMeshAgent::steeringTarget() const {
    const auto& c = path_.corners();
    if (!hasPath_ || c.empty()) return transform()->position();
    return c[std::min(corner_, c.size() - 1)];
}

float NavMeshAgent::remainingDistance() const {
    if (!hasPath_) return 0.0f;
    const auto& c = path_.corners();
    if (c.empty()) return 0.0f;
    float d = FlatDistance(transform()->position(), c[std::min(corner_, c.size() - 1)]);
    for (size_t i = corner_ + 1; i < c.size(); ++i) d += FlatDistance(c[i - 1], c[i]);
    return d;
}

Vector3 NavMeshAgent::desiredVelocity() const {
    if (!hasPath_ || isStopped_) return Vector3::zero;
    const Vector3 pos = transform()->position();
    const Vector3 target = steeringTarget();
    Vector3 dir(target.x - pos.x, 0.0f, target.z - pos.z);
    const float left = remainingDistance();
    if (left <= std::max(stoppingDistance_, 1e-3f) || dir.sqrMagnitude() < 1e-8f) return Vector3::zero;
    float s = speed_;
    // Braking distance at this acceleration: slow down to arrive.
    if (autoBraking_ && acceleration_ > 0.0f) {
        // Speed 3.5 and acceleration 8 give 12.25 / 16 = 0.77 to brake in. With a quarter of that
        // left, the square root halves the speed to 1.75.
        const float brake = speed_ * speed_ / (2.0f * acceleration_);
        if (left - stoppingDistance_ < brake)
            s = speed_ * std::sqrt(std::max(0.0f, (left - stoppingDistance_) / brake));
    }
    return dir.normalized() * s;
}

bool NavMeshAgent::Warp(const Vector3& position) {
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(position, hit, std::max(2.0f, radius_ * 4.0f))) return false;
    ResetPath();
    velocity_ = Vector3::zero;
    transform()->SetPosition(hit.position);
    return true;
}

void NavMeshAgent::Update() {
    if (!hasPath_) {
        velocity_ = Vector3::zero;
        return;
    }
    const float dt = Time::deltaTime();
    Vector3 pos = transform()->position();
    // The agent strayed from its corridor (moved by game code, pushed): find the way again.
    repathTimer_ += dt;
    const auto& c = path_.corners();
    const size_t prev = corner_ > 0 ? corner_ - 1 : 0;
    // Besides straying, an age above 1 renews the path, so it follows changes to the mesh.
    if (c.empty() ||
        (corner_ < c.size() && FlatDistanceToSegment(pos, c[prev], c[corner_]) > std::max(1.0f, radius_)) ||
        repathTimer_ > 1.0f) {
        Repath(pos);
        if (!hasPath_) return;
    }
    AdvanceCorners(pos);
    const Vector3 desired = desiredVelocity();
    velocity_ = Vector3::MoveTowards(velocity_, desired, acceleration_ * dt);
    if (updatePosition_ && velocity_.sqrMagnitude() > 0.0f) {
        Vector3 next;
        if (NavMesh::MoveAlongSurface(pos, pos + velocity_ * dt, next)) {
            transform()->SetPosition(next);
            pos = next;
        }
        // Moving may have reached a corner; the arrival test below needs the current one.
        AdvanceCorners(pos);
    }
    if (updateRotation_ && velocity_.sqrMagnitude() > 1e-6f) {
        const Quaternion want = Quaternion::LookRotation(Vector3(velocity_.x, 0.0f, velocity_.z));
        transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), want, angularSpeed_ * dt));
    }
    // With no stopping distance, between 0.001 and 0.01 left the desired velocity can still be
    // non-zero; the path is then kept so the agent can close the gap.
    if (remainingDistance() <= std::max(stoppingDistance_, 0.01f) && velocity_.sqrMagnitude() < 1e-6f) {
        // Arrived: the path is used up (the destination stays).
        hasPath_ = desired != Vector3::zero;
    }
}
