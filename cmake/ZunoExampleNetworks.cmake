# The example networks, each recorded from tracer_workspace/working_dir/<net>.c and <net>_mem_pools.c:
# the one list of their names. ZUNO_EXAMPLE_NETWORKS holds them when this build records them
# (ZUNO_BUILD_EXAMPLES), else nothing; every build file and test takes them from there. Scripts and
# the Makefile read <build dir>/example_networks.txt, written from it with one name a line.
set(ZUNO_EXAMPLE_NETWORK_NAMES face_detection keyword_spotting)
