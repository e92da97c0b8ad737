#pragma once
// A path over the navigation mesh: the corners to walk through, start to end.
#include <vector>

#include "engine/math/Vector3.h"

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

class NavMeshPath {
public:
    const std::vector<Vector3>& corners() const { return corners_; }
    NavMeshPathStatus status() const { return status_; }
    void ClearCorners() {
        corners_.clear();
        status_ = NavMeshPathStatus::PathInvalid;
    }
    // Length along the corners.
    float length() const;

    // Filled by NavMesh::CalculatePath.
    void Set(std::vector<Vector3> corners, NavMeshPathStatus status) {
        corners_ = std::move(corners);
        status_ = status;
    }

private:
    std::vector<Vector3> corners_;
    NavMeshPathStatus status_ = NavMeshPathStatus::PathInvalid;
};
