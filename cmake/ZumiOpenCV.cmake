# zumi_opencv: the OpenCV modules the AR tracker uses (engine/ar is the only code
# that includes OpenCV). Debian's per-module -dev packages ship no CMake package
# file, so the headers and libraries are looked up one by one.
set(zumi_opencv_modules core imgproc flann features2d calib3d video videoio imgcodecs)
find_path(ZUMI_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
add_library(zumi_opencv INTERFACE)
target_include_directories(zumi_opencv SYSTEM INTERFACE "${ZUMI_OPENCV_INCLUDE_DIR}")
foreach(module IN LISTS zumi_opencv_modules)
  find_library(ZUMI_OPENCV_${module}_LIBRARY opencv_${module} REQUIRED)
  target_link_libraries(zumi_opencv INTERFACE "${ZUMI_OPENCV_${module}_LIBRARY}")
endforeach()
