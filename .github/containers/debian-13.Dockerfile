# The debian-13 job's container, read by tools/ci/plan.sh.
FROM debian:13@sha256:3cda3ca472ce45507a5109c6a3907093e24d9ae67d55954c9a07a45665dafba2
