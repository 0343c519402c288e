# The container of the workflow's debian-13 job (tools/ci/plan.sh reads it):
# here, and not in the workflow, so that Dependabot keeps its digest current.
FROM debian:13@sha256:3cda3ca472ce45507a5109c6a3907093e24d9ae67d55954c9a07a45665dafba2
